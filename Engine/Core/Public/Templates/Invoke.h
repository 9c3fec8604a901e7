// Invoke: calls functions, functors and member pointers uniformly.
#pragma once

#include "CoreTypes.h"

#include <functional>
#include <type_traits>
#include <utility>

// Forwards a callable and its arguments to std::invoke, with decltype(auto) keeping a returned
// reference a reference; TInvokeResult_T names the type such a call gives.
template <typename FuncType, typename... ArgTypes>
FORCEINLINE decltype(auto) Invoke(FuncType&& Func, ArgTypes&&... Args)
{
	return std::invoke(static_cast<FuncType&&>(Func), static_cast<ArgTypes&&>(Args)...);
}

template <typename FuncType, typename... ArgTypes>
using TInvokeResult_T = std::invoke_result_t<FuncType, ArgTypes...>;
