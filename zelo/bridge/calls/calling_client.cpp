// Who is calling. A client that was pushed for the current depth of calls, or a deeper one, wins;
// else the class whose method is running; else the public.

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

Mlm_VELKOR_fn const* moduleOf(Mfh_VELKOR_fn const* function) {
  return function ? function->get_module() : nullptr;
}

Mlm_VELKOR_fn const* innermostRecordedModule(droCallFrame const* frame) {
  while (frame && !frame->function->is_recorded()) frame = frame->next;
  return frame ? moduleOf(frame->function) : nullptr;
}

/// All the functions of a file, local ones too, belong to the class of its main function.
ZELClient const* clientOfModule(Mlm_VELKOR_fn const* module) {
  bool const isFile = module && module->get_kind() == Mlm_KIND_FILE;
  Mfh_VELKOR_fn const* const main = isFile ? module->get_FunctionHandle() : nullptr;
  ZELClassI const* const cls = main ? lookupClassByID(main->get_typeidx(), false) : nullptr;
  return cls ? cls->client() : getSystemContext().publicClient();
}

}  // namespace

ZELClient const* getCallingClient() {
  Mdispatcher const* const dispatcher = Mdispatcher::pDMain;
  droCallFrame const* const frame = dispatcher ? dispatcher->get_frame() : nullptr;
  Mlm_VELKOR_fn const* const module = innermostRecordedModule(frame);
  if (!module) return getSystemContext().publicClient();

  // The frame of the dispatcher's handle to one of our methods is only a passage for its caller.
  bool const isPassage = module->get_kind() == Mlm_KIND_OPAQUE;
  ClientEntry const pushed = getSystemContext().getTopClientEntry();
  if (pushed.depth >= frame->depth - (isPassage ? 1 : 0)) {
    return pushed.client ? pushed.client : clientOfModule(module);
  }
  return clientOfModule(
      isPassage ? moduleOf(dispatcher->GetPreviouslyExecutingFunctionProtectedScope()) : module);
}

}  // namespace zelo
