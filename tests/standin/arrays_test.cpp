// The stand-in's array library, which every other test trusts.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <sanitizer/asan_interface.h>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include <standin/qv/elements.hpp>
#include <standin/varn/control.hpp>
#include <tests/support/raises.hpp>

namespace standin {
namespace {

/// An element of the tests' opaque type, and the payload of their function handles.
struct Token {
  // Counts the array slots and handles that hold this token. The helpers raise it and `release`
  // lowers it, so the fixture can expect 0 once its context is gone.
  int references = 0;
  // Run by `release` at the moment the count falls to 0, hence in the middle of an array's
  // destruction. May be left empty.
  std::function<void()> onLastRelease;
};

// Goes up once for a whole block of data, not once for an element. It is shared by the tests, so
// one that reads it sets it to 0 first.
int dataEnds = 0;

// Slots that were never filled are null, so null is passed over here and in `release`.
void addRef(void* token) {
  if (token) ++static_cast<Token*>(token)->references;
}

void release(void* pointer) {
  auto* token = static_cast<Token*>(pointer);
  // The count is lowered before the callback runs, so the callback already sees 0. A token that
  // others still hold does not fire it.
  if (token && --token->references == 0 && token->onLastRelease) token->onLastRelease();
}

// Both statics are set up on the first call only, so the type is registered once and all tests
// share it.
qvOpaqueType const* tokenType() {
  static qvOpaqueCallbacks const callbacks = [] {
    qvOpaqueCallbacks table{};
    // This type has no classes behind it: creating, searching and looking up a static method find
    // nothing, in line with `classExists`.
    table.createClassArray = table.searchClassArray =
        table.findStaticMethod = [](char const*) -> qvArray* { return nullptr; };
    table.classExists = [](char const*) { return false; };
    // Gives back one reference for each slot, so data of three slots on one token lowers its count
    // by 3 while `dataEnds` rises by 1.
    table.destroyData = [](qvArray* array) {
      ++dataEnds;
      std::for_each_n(qvGetData<void*>(array), array->element_count, release);
    };
    table.destroyElement = [](void* element, qvArray const*) { release(element); };
    // A copied element is the same token with one more reference, never a second token. That makes
    // the count show how many slots were really copied.
    table.copyElement = [](qvArray const*, void* element, void** copy) { addRef(*copy = element); };
    return table;
  }();
  static qvOpaqueType const* const type = qvSubclassOpaqueArray("Token", &callbacks);
  return type;
}

// All slots point to the one token, and each has its own reference: a count of 3 leaves
// `references` 3 higher.
qvArray* holding(Token& token, std::size_t count = 1) {
  qvArray* array = qvCreateOpaqueMatrix(1, count, tokenType());
  for (std::size_t i = 0; i < count; ++i) addRef(qvGetData<void*>(array)[i] = &token);
  return array;
}

// The reference is taken before the handle exists and passes to it. When the creation raises, it
// has to be given back there, which the test of failed allocations checks by the token's count.
qvArray* handleOver(Token& token) {
  addRef(&token);
  auto const fail = [](void*, int, qvArray**, int, qvArray**) { throw std::runtime_error("boom"); };
  return qvCreateFunctionHandle(fail, &token, addRef, release);
}

// The cell takes over `content` itself, not a copy, so `content` goes when the cell does. Null
// leaves the slot empty.
qvArray* inCell(qvArray* content) {
  qvArray* cell = qvCreateCellMatrix_730(1, 1);
  qvSetCell_730(cell, 0, content);
  return cell;
}

// Fields are added in the order given, which matters to the tests: two structs that differ only in
// that order are equal but not identical.
qvArray* withFields(std::vector<std::pair<char const*, double>> const& fields) {
  qvArray* array = qvCreateStructMatrix_730(1, 1, 0, nullptr);
  for (auto const& [name, value] : fields) {
    int const field = qvAddField(array, name);
    qvSetFieldByNumber_730(array, 0, field, qvCreateDoubleScalar(value));
  }
  return array;
}

/// Each test runs in a context of its own, and must leave nothing behind it.
class Arrays : public testing::Test {
 protected:
  // The context goes first, as leaving it destroys the arrays a test left behind. Only then can
  // the token's count and the number of blocks be back at their start. `token` is a member, so it
  // still exists while this body runs.
  ~Arrays() override {
    qvExitArrayListContext(context_, nullptr, 0, true);
    EXPECT_EQ(token.references, 0);
    EXPECT_EQ(liveBlockCount(), blocks_);
  }

  Token token;

 private:
  // Must stay declared before `context_`: members are initialised in the order of declaration, and
  // the count has to be from before the context is entered.
  std::size_t const blocks_ = liveBlockCount();
  qvArrayListContext const context_ = qvEnterNewArrayListContext();
};

// Three headers share one block of data. The second has a single holder, so it can keep its
// address and only its data has to be split off.
TEST_F(Arrays, UnsharingKeepsTheHeaderAndLeavesTheOtherSharersAlone) {
  qvArray* first = qvCreateDoubleScalar(1);
  qvArray* second = qvCreateSharedDataCopy(first);
  qvArray* third = qvCreateSharedDataCopy(first);
  ASSERT_EQ(qvUnshareEx(second), second);
  *qvGetData<double>(second) = 2;

  EXPECT_FALSE(qvIsShared(second));
  EXPECT_EQ(first->data, third->data);
  qvDestroyArray(first);
  EXPECT_FALSE(qvIsShared(third));
  EXPECT_EQ(qvGetScalar(third), 1);
}

// Here one header has two holders, so it cannot be changed in place: the other holder would see
// it. One hold moves to a new header, whose content is unshared all the way down, and the original
// is left with one.
TEST_F(Arrays, UnsharingAHeaderWithFurtherHoldersMovesOneHold) {
  qvArray* original = inCell(qvCreateDoubleScalar(1));
  qvArray* own = qvUnshareEx(qvAddReference(original));
  ASSERT_NE(own, original);
  EXPECT_FALSE(qvIsShared(original));
  EXPECT_FALSE(qvIsShared(qvGetCell_730(own, 0)));
}

// The slots of the shallow result have headers of their own, but these still share the data below.
// No token is copied, so the count stays 1 until the deep copy makes it 2.
TEST_F(Arrays, ShallowUnsharingStopsAtTheSlots) {
  qvArray* original = inCell(inCell(holding(token)));
  qvArray* shallow = qvUnshareShallowEx(qvCreateSharedDataCopy(original));
  EXPECT_NE(qvGetCell_730(shallow, 0), qvGetCell_730(original, 0));
  EXPECT_TRUE(qvIsShared(qvGetCell_730(shallow, 0)));
  EXPECT_EQ(token.references, 1);
  qvCreateDeepCopy(original);
  EXPECT_EQ(token.references, 2);
}

// The dispatcher id belongs to the header and the data to all sharers. Changing the copy's id to
// 41 leaves the original at 40, while the data ends only with the last of the two, and once for
// its three elements.
TEST_F(Arrays, AnOpaqueTypeHearsOfItsDatasEndOnce) {
  dataEnds = 0;
  qvArray* original = holding(token, 3);
  original->dispatcher_id = 40;
  qvArray* copy = qvCreateSharedDataCopy(original);
  EXPECT_EQ(std::exchange(copy->dispatcher_id, 41), 40);
  EXPECT_EQ(original->dispatcher_id, 40);

  qvDestroyArray(original);
  EXPECT_EQ(dataEnds, 0);
  qvDestroyArray(copy);
  EXPECT_EQ(dataEnds, 1);
}

TEST_F(Arrays, LeavingAContextSparesKeptPersistentAndStoredArrays) {
  qvArray* cell = qvCreateCellMatrix_730(1, 1);
  std::size_t const before = liveArrayCount();
  auto* const context = qvEnterNewArrayListContext();
  holding(token);
  qvArray* persistent = qvCreateDoubleScalar(1);
  qvSetArrayScope(persistent, kQvPersistent);
  qvSetCell_730(cell, 0, qvCreateDoubleScalar(2));
  qvEnterNewArrayListContext();  // Abandoned, as by an error.
  // The kept array was made in the inner context, which is never left by itself: leaving the outer
  // one has to take the inner one along. A null among the kept arrays is passed over.
  qvArray* const kept[] = {qvCreateDoubleScalar(3), nullptr, persistent};
  qvExitArrayListContext(context, kept, 3, true);

  EXPECT_EQ(token.references, 0);
  // The three survivors are the persistent array, the 2 that now belongs to the cell, and the kept
  // 3. The array holding the token is gone.
  EXPECT_EQ(liveArrayCount(), before + 3);
  EXPECT_TRUE(isTemporary(kept[0]));
  EXPECT_FALSE(isTemporary(persistent));
  // No context owns a persistent array, so it must be destroyed by hand or the fixture would find
  // its block.
  qvDestroyArray(persistent);
}

TEST_F(Arrays, AListStandsChangesWhileItIsDrained) {
  std::size_t const before = liveArrayCount();
  auto* const context = qvEnterNewArrayListContext();
  qvArray* older = qvCreateDoubleScalar(1);
  holding(token);
  // While the context's list is being drained, this removes another array of that list and adds a
  // new one: leaving the inner context hands `result` to the outer. The drain must neither touch
  // `older` again nor miss the newcomer.
  token.onLastRelease = [&] {
    qvDestroyArray(older);
    auto* const inner = qvEnterNewArrayListContext();
    qvArray* const result = qvCreateDoubleScalar(2);
    qvExitArrayListContext(inner, &result, 1, true);
  };
  qvExitArrayListContext(context, nullptr, 0, true);
  EXPECT_EQ(liveArrayCount(), before);
}

TEST_F(Arrays, TemporaryStorageGoesWithItsContextUnlessAnArrayTookIt) {
  qvArray* cell = inCell(qvCreateDoubleScalar(1));
  qvArray* filled = qvCreateDoubleMatrix_730(0, 0);
  auto* const context = qvEnterNewAllocListContext();
  // Nothing takes this string, so it has to go with the allocation context, also after it was
  // resized.
  qvReallocEx(qvCopyString("forgotten"), 1000);
  // The cell's own data is resized and set again. From then on it belongs to the cell and must
  // outlast the context, just as the block given to `filled` below.
  qvSetData(cell, qvReallocEx(cell->data, 2 * sizeof(qvArray*)));
  qvSetM_730(cell, 2);
  qvSetCell_730(cell, 1, qvCreateDoubleScalar(2));
  qvSetDimensions_730(filled, nullptr, 0);
  qvSetData(filled, qvCallocEx(1, sizeof(double)));
  qvRestorePreviousAllocListContext(context);

  EXPECT_EQ(qvGetScalar(qvGetCell_730(cell, 0)), 1);
  EXPECT_EQ(qvGetScalar(filled), 0);
}

// Elements lie column by column. In going from 1x3 to 2x2, the second element moves from index 1
// to index 2, the new second row is null, and the third is cut off, which lowers the count from 3
// to 2. The trailing dimension of 1 is dropped.
TEST_F(Arrays, ResizingKeepsSubscriptsAndReleasesWhatIsCutOff) {
  qvArray* array = holding(token, 3);
  qvResizeArray(array, 3, std::array<std::size_t, 3>{2, 2, 1}.data());
  EXPECT_THAT(dimensionsOf(array), testing::ElementsAre(2, 2));
  EXPECT_THAT(std::span(qvGetData<void*>(array), 4),
              testing::ElementsAre(&token, nullptr, &token, nullptr));
  EXPECT_EQ(token.references, 2);
}

TEST_F(Arrays, MovingACopyOntoAHeaderReplacesItsValue) {
  qvArray* target = holding(token);
  qvArray* source = qvCreateLogicalArray_730(3, std::array<std::size_t, 3>{2, 1, 2}.data());
  qvMoveCopyOntoHeader(target, source);
  // The second move finds the target already sharing the source's data. Letting go of the old
  // value must not free what is about to be taken.
  qvMoveCopyOntoHeader(target, source);
  EXPECT_EQ(token.references, 0);
  EXPECT_TRUE(qvIsIdentical(target, source));
  qvDestroyArray(source);
  EXPECT_FALSE(qvIsShared(target));
}

// Field numbers start at 0, so the third field is 2, and -1 means that there is none. A dot is an
// ordinary part of a name, not a path. A new field has no value yet, so it reads as null.
TEST_F(Arrays, AddingAFieldLeavesCopiesAlone) {
  qvArray* original = withFields({{"a", 1}, {"int32.Data", 2}});
  qvArray* copy = qvCreateSharedDataCopy(original);
  EXPECT_EQ(qvAddField(copy, "c"), 2);
  EXPECT_EQ(qvGetFieldNumber(original, "c"), -1);
  EXPECT_EQ(qvGetScalar(qvGetField_730(copy, 0, "int32.Data")), 2);
  EXPECT_EQ(qvGetField_730(copy, 0, "c"), nullptr);
}

TEST_F(Arrays, ASingleBeyondTheLargestIsAnInfinityOfTheSign) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // The next step above the largest single would be 2^128, which is 2^104 further on. Half of that
  // step is 2^103: adding 2^102 stays below the half and rounds down, while adding 2^103 is a tie
  // that rounds away to infinity.
  std::pair<double, float> const cases[] = {
      {kLargest + 0x1p102, std::numeric_limits<float>::max()},
      {kLargest + 0x1p103, INFINITY},
      {-1e300, -INFINITY},
  };
  for (auto const& [number, single] : cases) {
    EXPECT_EQ(*qvGetData<float>(qvMustBe(qvCreateDoubleScalar(number), kQvSingle)), single)
        << number;
  }
}

TEST_F(Arrays, EqualityGoesByValueAndIdentityByBits) {
  struct Case {
    qvArray* a;
    qvArray* b;
    bool equal, equalWithNans, identical;
  };
  qvArray* nan = inCell(qvCreateDoubleScalar(NAN));
  // The largest int64 is 2^63 - 1. Converted to double it would round up to 2^63 and seem equal to
  // the other operand, so the comparison has to be exact.
  qvArray* largest = qvMustBe(qvCreateDoubleScalar(0x1p63), kQvInt64);
  // Equality ignores the class and the order of fields, and identity does not. NaN equals NaN only
  // where asked for, but is identical to its own copy. An empty slot counts as a 0x0 double in all
  // three.
  Case const cases[] = {
      {qvCreateDoubleScalar(0), qvCreateNumericMatrix_730(1, 1, kQvInt8), true, true, false},
      {qvCreateDoubleScalar(0x1p63), largest, false, false, false},
      {nan, qvCreateDeepCopy(nan), false, true, true},
      {qvCreateDoubleMatrix_730(1, 2), qvCreateDoubleMatrix_730(2, 1), false, false, false},
      {inCell(nullptr), inCell(qvCreateDoubleMatrix_730(0, 0)), true, true, true},
      {withFields({{"a", 1}, {"b", 2}}), withFields({{"b", 2}, {"a", 1}}), true, true, false},
      {withFields({{"a", 1}}), withFields({{"a", 1}, {"b", 2}}), false, false, false},
      {handleOver(token), handleOver(token), true, true, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(qvAreMatricesEqualNanOptional(c.a, c.b, false), c.equal);
    EXPECT_EQ(qvAreMatricesEqualNanOptional(c.a, c.b, true), c.equalWithNans);
    EXPECT_EQ(qvIsIdentical(c.a, c.b), c.identical);
  }
}

// Copying the 100,000 levels, and destroying both chains when the fixture leaves its context, must
// go by a loop: a call for each level could use up the stack.
TEST_F(Arrays, NestingNeedsNoStack) {
  qvArray* deep = holding(token);
  for (int i = 0; i < 100'000; ++i) deep = inCell(deep);
  qvCreateDeepCopy(deep);
  EXPECT_EQ(token.references, 2);
}

TEST_F(Arrays, NumericCreationMakesEveryPlainClassWithZeroedElements) {
  for (qvClassID const classID : {kQvCell, kQvStruct, kQvLogical, kQvChar, kQvFunctionHandle}) {
    qvArray const* const array = qvCreateNumericMatrix_730(1, 1, classID);
    EXPECT_EQ(array->get_class_id(), classID);
    EXPECT_EQ(qvGetNumberOfElements(array), 1) << classID;
  }
  EXPECT_EQ(qvGetCell_730(qvCreateNumericMatrix_730(1, 1, kQvCell), 0), nullptr);
  EXPECT_EQ(*qvGetData<qvChar>(qvCreateNumericMatrix_730(1, 1, kQvChar)), 0);
  std::array<std::size_t, 3> const size{2, 3, 4};
  // N is the product of all dimensions after the first, here 3 * 4 = 12.
  EXPECT_EQ(qvGetN(qvCreateNumericArray_730(3, size.data(), kQvDouble)), 12);
}

TEST_F(Arrays, ACopyStartsWithItsOriginalsLabelsAndThenKeepsItsOwn) {
  qvArray* const original = qvCreateDoubleScalar(1);
  qvArray* const relabelled = qvCreateSharedDataCopy(original);
  qvSetArrayType(relabelled, 100);
  qvSetHeterogeneous(relabelled, true);
  // A copy of a copy: it must take its labels from the header it was made of, not from the one
  // that the data came from.
  qvArray* const copy = qvCreateSharedDataCopy(relabelled);

  EXPECT_NE(original->dispatcher_id, 100);
  EXPECT_FALSE(qvIsHeterogeneousArray(original));
  EXPECT_EQ(copy->dispatcher_id, 100);
  EXPECT_TRUE(qvIsHeterogeneousArray(copy));
}

TEST_F(Arrays, StandardErrorsCanBeToldApart) {
  std::pair<qvStandardError, char const*> const cases[] = {
      {kQvTooManyInputs, "VELKOR:maxrhs"},          {kQvTooFewInputs, "VELKOR:minrhs"},
      {kQvTooManyOutputs, "VELKOR:maxlhs"},         {kQvSizeMismatch, "VELKOR:sizeMismatch"},
      {kQvOutOfMemory, "VELKOR:class:OutOfMemory"},
  };
  for (auto const& [error, id] : cases) {
    EXPECT_THAT([error] { qvErrMsg(error); }, Raises(id));
  }
}

TEST_F(Arrays, WhatAFunctionThrowsBecomesTheLastError) {
  // The exception passes through with its own type, and its text is recorded on the way.
  EXPECT_THROW(qvInvokeFunctionHandle(handleOver(token), 0, nullptr, 0, nullptr),
               std::runtime_error);
  char const* id = nullptr;
  char const* message = nullptr;
  qvGetLastErrIdAndMsg(&id, &message);
  EXPECT_STREQ(message, "boom");
  EXPECT_THAT([] { qvInvokeFunctionHandle(nullptr, 0, nullptr, 0, nullptr); },
              Raises("VELKOR:invalidFunctionHandle"));
}

TEST_F(Arrays, AFailedAllocationRaisesAndLeaksNothing) {
  // The cell built here has all kinds of content: two slots on the token, a handle over it, an
  // empty slot and a struct. The token's count is therefore 3 before any action runs.
  qvArray* record = withFields({{"a", 1}});
  qvArray* nested =
      qvCreateNumericArray_730(3, std::array<std::size_t, 3>{1, 2, 2}.data(), kQvCell);
  qvSetCell_730(nested, 0, holding(token, 2));
  qvSetCell_730(nested, 1, handleOver(token));
  qvSetCopyInCell(nested, 3, record);
  // Each action destroys what it makes, by hand or through an `ArrayPtr` that also acts when the
  // call raises. Otherwise the blocks could not be level after each attempt.
  std::function<void()> const actions[] = {
      [&] { qvDestroyArray(qvCreateDeepCopy(nested)); },
      [&] { qvDestroyArray(handleOver(token)); },
      [&] { qvAddField(ArrayPtr(qvCreateSharedDataCopy(record)).get(), "b"); },
      [&] { qvResizeArray(ArrayPtr(qvCreateSharedDataCopy(nested)).get(), 2, nested->dimensions); },
  };
  std::size_t const blocks = liveBlockCount();
  for (auto const& action : actions) {
    bool succeeded = false;
    // Fails the first allocation, then the second, and so on. An action with three allocations
    // raises for n = 1, 2 and 3. At n = 4 the failure is still pending afterwards, so the action
    // ran to its end and the loop stops.
    for (std::size_t n = 1; !succeeded; ++n) {
      failAllocation(n);
      // Matched to a bool, not expected, because the last attempt is meant not to raise.
      bool const raised = testing::Matches(Raises("VELKOR:class:OutOfMemory"))(action);
      succeeded = isAllocationFailurePending();
      // Disarms a failure that was not reached, which would otherwise hit the next allocation.
      failAllocation(0);
      ASSERT_NE(raised, succeeded) << n;
      ASSERT_EQ(liveBlockCount(), blocks) << n;
      ASSERT_EQ(token.references, 3) << n;
    }
  }
  // The number of elements alone is beyond `SIZE_MAX`. It must be noticed and not wrap around to
  // some other size.
  EXPECT_THAT([] { qvCreateDoubleMatrix_730(SIZE_MAX / 2, 4); },
              Raises("VELKOR:class:OutOfMemory"));
}

// Reusing a kept header must look like any allocation: it can be made to fail, and it counts as a
// live block. Without that, tests that fail allocations in turn would skip it.
TEST_F(Arrays, AHeaderMadeOfAFreedOneIsStillAnAllocation) {
  qvArray* const number = qvCreateDoubleScalar(1);
  qvDestroyArray(qvCreateSharedDataCopy(number));  // Its header is kept for the next.
  std::size_t const blocks = liveBlockCount();
  failAllocation(1);
  EXPECT_THAT([&] { qvCreateSharedDataCopy(number); }, Raises("VELKOR:class:OutOfMemory"));
  EXPECT_EQ(liveBlockCount(), blocks);

  qvArray* const copy = qvCreateSharedDataCopy(number);
  // One block more, for the header: the data is shared with `number`.
  EXPECT_EQ(liveBlockCount(), blocks + 1);
  qvDestroyArray(copy);
  EXPECT_EQ(liveBlockCount(), blocks);
}

TEST_F(Arrays, ManyHeadersAtOnceAreAllocationsThatKeepTheirValues) {
  // More than are ever kept for reuse, so that most headers are made anew and given back.
  constexpr int kMany = 5'000;
  std::size_t const blocks = liveBlockCount();
  std::vector<ArrayPtr> numbers;
  for (int i = 0; i < kMany; ++i) numbers.emplace_back(qvCreateDoubleScalar(i));
  // One block for each number, as a scalar's data lies in its header.
  EXPECT_EQ(liveBlockCount(), blocks + kMany);
  failAllocation(1);
  EXPECT_THAT([] { qvCreateDoubleScalar(0); }, Raises("VELKOR:class:OutOfMemory"));
  EXPECT_EQ(liveBlockCount(), blocks + kMany);

  // Every other one goes, and then new ones take their places.
  for (int i = 0; i < kMany; i += 2) numbers[i].reset();
  EXPECT_EQ(liveBlockCount(), blocks + kMany / 2);
  for (int i = 0; i < kMany; i += 2) numbers[i].reset(qvCreateDoubleScalar(-i));
  for (int i = 0; i < kMany; ++i) {
    // Even places hold the new negative numbers and odd ones the old: 6 gives -6 and 7 gives 7. A
    // new header laid over a living one would show here.
    ASSERT_EQ(qvGetScalar(numbers[i].get()), i % 2 ? i : -i) << i;
  }
  numbers.clear();
  EXPECT_EQ(liveBlockCount(), blocks);
}

// A small array's data lies in its header. These are the ways in which it could get lost there.

TEST_F(Arrays, DataInAHeaderOutlivesItWhileACopyHoldsIt) {
  struct Case {
    std::function<qvArray*()> make;
    std::function<bool(qvArray const*)> isIntact;
  };
  Case const cases[] = {
      {[] { return qvCreateDoubleScalar(7); },
       [](qvArray const* copy) { return qvGetScalar(copy) == 7; }},
      {[] { return qvCreateString("ab"); },
       [](qvArray const* copy) { return qvArrayToStdString(copy) == "ab"; }},
      {[] { return inCell(qvCreateDoubleScalar(7)); },
       [](qvArray const* copy) { return qvGetScalar(qvGetCell_730(copy, 0)) == 7; }},
      {[&] { return holding(token); },
       [&](qvArray const* copy) { return *qvGetData<void*>(copy) == &token && dataEnds == 0; }},
  };
  std::size_t const blocks = liveBlockCount();
  for (Case const& c : cases) {
    SCOPED_TRACE(&c - cases);
    dataEnds = 0;
    qvArray* const original = c.make();
    void* const data = original->data;
    qvArray* const copy = qvCreateSharedDataCopy(original);
    // Made from the copy, whose data lies in the header of `original`. It must hold that header
    // too, not the copy's.
    qvArray* const later = qvCreateSharedDataCopy(copy);
    ASSERT_EQ(copy->data, data);
    qvDestroyArray(original);
    qvDestroyArray(later);
    // Freed headers are the next ones made.
    ArrayPtr const others[] = {ArrayPtr(qvCreateDoubleScalar(-1)),
                               ArrayPtr(qvCreateDoubleScalar(-1))};
    // The data is still at its old address inside the destroyed original, so that header must not
    // have been used for `others`.
    EXPECT_TRUE(c.isIntact(copy));
    EXPECT_EQ(copy->data, data);
    EXPECT_FALSE(qvIsShared(copy));
    qvDestroyArray(copy);
    // Only the two `others` remain: with its last sharer, the original's block is given back too.
    EXPECT_EQ(liveBlockCount(), blocks + 2);
    EXPECT_EQ(token.references, 0);
  }

  // A copy that outlives its original may be written, and a copy of it then stays as it was.
  qvArray* const original = qvCreateDoubleScalar(7);
  qvArray* copy = qvCreateSharedDataCopy(original);
  qvDestroyArray(original);
  qvArray* const kept = qvCreateSharedDataCopy(copy);
  // `kept` shares the data, so it has to be split off before the write. The returned header is the
  // one to use from here on.
  copy = qvUnshareEx(copy);
  *qvGetData<double>(copy) = 8;
  EXPECT_EQ(qvGetScalar(copy), 8);
  EXPECT_EQ(qvGetScalar(kept), 7);
}

TEST_F(Arrays, AScalarThatGrowsMovesItsDataOutAndBackIn) {
  std::size_t const blocks = liveBlockCount();
  qvArray* const number = qvCreateDoubleScalar(7);
  qvArray* const copy = qvCreateSharedDataCopy(number);
  EXPECT_EQ(liveBlockCount(), blocks + 2);

  qvResizeArray(number, 2, std::array<std::size_t, 2>{1, 3}.data());
  EXPECT_THAT(std::span(qvGetData<double>(number), 3), testing::ElementsAre(7, 0, 0));
  EXPECT_EQ(qvGetScalar(copy), 7);
  // Growing gave `number` data of its own and ended its share in the old data, which the copy
  // still reads.
  EXPECT_FALSE(qvIsShared(number));
  qvDestroyArray(copy);
  EXPECT_EQ(liveBlockCount(), blocks + 2);  // A header and a block of data.

  qvGetData<double>(number)[1] = 8;
  // From 1x3 to 2x1 only the 7 keeps its subscripts. The 8 was in the second column and is cut
  // off, and the new second row is 0.
  qvResizeArray(number, 2, std::array<std::size_t, 2>{2, 1}.data());
  EXPECT_THAT(std::span(qvGetData<double>(number), 2), testing::ElementsAre(7, 0));
  // Changes the shape alone and moves no element, so that the resize below cuts a row of two down
  // to its first.
  qvSetDimensions_730(number, std::array<std::size_t, 2>{1, 2}.data(), 2);
  qvResizeArray(number, 2, std::array<std::size_t, 2>{1, 1}.data());
  EXPECT_EQ(qvGetScalar(number), 7);
  EXPECT_EQ(liveBlockCount(), blocks + 1);  // Its data is in its own header again.
  qvDestroyArray(number);
}

TEST_F(Arrays, ASmallArrayIsOneAllocationThatCanFail) {
  // With 8-byte pointers, the complex double, the two int64 and the two cell slots come to 16
  // bytes of data each, and must still share one block with their header.
  std::function<qvArray*()> const makers[] = {
      [] { return qvCreateDoubleScalar(1); },
      [] { return qvCreateLogicalScalar(true); },
      [] { return qvCreateNumericMatrix_730(1, 1, kQvDouble, kQvComplex); },
      [] { return qvCreateNumericMatrix_730(2, 1, kQvInt64); },
      [] { return qvCreateString("echo"); },
      [] { return qvCreateCellMatrix_730(1, 2); },
  };
  for (auto const& make : makers) {
    SCOPED_TRACE(&make - makers);
    qvDestroyArray(make());  // Its block is kept for the next.
    std::size_t const blocks = liveBlockCount();
    failAllocation(1);
    EXPECT_THAT(make, Raises("VELKOR:class:OutOfMemory"));
    // The failure was used up, so the creation did ask for an allocation although a block was kept
    // for it.
    EXPECT_FALSE(isAllocationFailurePending());
    EXPECT_EQ(liveBlockCount(), blocks);

    qvArray* const array = make();
    EXPECT_EQ(liveBlockCount(), blocks + 1);
    qvDestroyArray(array);
  }
}

TEST_F(Arrays, TheSanitizerSeesDataInAHeaderThatIsGone) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "Only the address sanitizer can tell.";
#else
  qvArray* const first = qvCreateDoubleScalar(1);
  void* const data = first->data;
  qvDestroyArray(first);
  EXPECT_TRUE(__asan_address_is_poisoned(data));

  qvArray* const original = qvCreateDoubleScalar(2);
  qvArray* const copy = qvCreateSharedDataCopy(original);
  qvDestroyArray(original);
  // The original's own fields are closed to access while its data stays open for the copy. The
  // data is closed only when the copy goes too.
  EXPECT_TRUE(__asan_address_is_poisoned(&original->class_id));
  EXPECT_FALSE(__asan_address_is_poisoned(copy->data));
  void* const shared = copy->data;
  qvDestroyArray(copy);
  EXPECT_TRUE(__asan_address_is_poisoned(shared));

  qvArray* const grown = qvCreateDoubleScalar(3);
  void* const before = grown->data;
  qvResizeArray(grown, 2, std::array<std::size_t, 2>{1, 3}.data());
  // Once the data has moved out, the place it had in the header is closed, so a pointer kept from
  // before the resize is caught.
  EXPECT_TRUE(__asan_address_is_poisoned(before));
  EXPECT_FALSE(__asan_address_is_poisoned(grown->data));
#endif
}

}  // namespace
}  // namespace standin
