// The host's dispatcher library: it finds, loads and calls the language's functions.
//
// Three kinds of small integer run through it. A function index stands for a function's name; a
// class identifier (or type index) for a class; a binding for a name as seen from one function.

#pragma once

#include <zelo/host/drosk/dispatcher.hpp>
#include <zelo/host/drosk/function_handle.hpp>
#include <zelo/host/drosk/load_module.hpp>
#include <zelo/host/drosk/object_system.hpp>
#include <zelo/host/drosk/search.hpp>
