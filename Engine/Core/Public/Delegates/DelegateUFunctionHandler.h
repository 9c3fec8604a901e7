// Calling reflected functions by name from delegates (BindUFunction / CreateUFunction / AddUFunction).
//
// Core knows nothing about reflection, so such bindings go through a handler that the object module
// installs at start-up. Without a handler (or when the object has no function of that name) the
// binding counts as unbound and is not called; it is dropped only when its object dies.
#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

class UObject;

class IDelegateUFunctionHandler
{
public:
	virtual ~IDelegateUFunctionHandler() = default;

	// True when Object has a callable reflected function with this name.
	virtual bool HasFunction(const UObject* Object, const FName& FunctionName) const = 0;

	// Calls the function. Arguments points to NumArguments values: the call arguments, then the
	// payload, in declaration order, each the C++ type of the delegate's signature. ReturnValue points
	// to a value-initialised result of the delegate's return type (nullptr for void).
	virtual void Invoke(UObject* Object, const FName& FunctionName, void* const* Arguments, int32 NumArguments, void* ReturnValue) const = 0;
};

// Installs (or, with nullptr, removes) the handler. The handler must outlive every call.
CORE_API void SetDelegateUFunctionHandler(IDelegateUFunctionHandler* Handler);
CORE_API IDelegateUFunctionHandler* GetDelegateUFunctionHandler();
