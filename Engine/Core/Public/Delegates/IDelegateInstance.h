// The handle that names one binding, and the type-erased interface every binding implements.
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "UObject/NameTypes.h"

class UObject;

// Names one binding of a delegate. Copies of a delegate share their binding's handle, so a handle
// taken from a delegate before it was added to a multicast delegate removes that entry again.
class FDelegateHandle
{
public:
	enum EGenerateNewHandleType { GenerateNewHandle };

	FDelegateHandle() = default;
	explicit FDelegateHandle(EGenerateNewHandleType) : ID(GenerateNewID()) {}

	bool IsValid() const { return ID != 0; }
	void Reset() { ID = 0; }

	bool operator==(const FDelegateHandle& Other) const { return ID == Other.ID; }
	bool operator!=(const FDelegateHandle& Other) const { return ID != Other.ID; }

	friend uint32 GetTypeHash(const FDelegateHandle& Handle) { return GetTypeHash(Handle.ID); }

private:
	// Process-wide counter; never returns 0 (the invalid handle).
	CORE_API static uint64 GenerateNewID();

	uint64 ID = 0;
};

// What every binding offers regardless of its signature.
class IDelegateInstance
{
public:
	virtual ~IDelegateInstance() = default;

	// True while the bound object (if any) is alive and the target can be called.
	virtual bool IsSafeToExecute() const = 0;

	// True when the binding can never be called again (its object died); multicast delegates drop these.
	virtual bool IsCompactable() const { return !IsSafeToExecute(); }

	// The user object the binding targets (raw, shared or weak object), nullptr for free functions and lambdas.
	// Only compared, never dereferenced.
	virtual const void* GetObjectForRemoval() const { return nullptr; }

	// The bound object as a UObject when it is one and still alive.
	virtual UObject* GetUObject() const { return nullptr; }

	// The reflected function's name for bindings made with BindUFunction, NAME_None otherwise.
	virtual FName TryGetBoundFunctionName() const { return NAME_None; }

	FDelegateHandle GetHandle() const { return Handle; }

protected:
	IDelegateInstance() : Handle(FDelegateHandle::GenerateNewHandle) {}
	IDelegateInstance(const IDelegateInstance&) = default;
	IDelegateInstance& operator=(const IDelegateInstance&) = delete;

private:
	FDelegateHandle Handle;
};

template <typename FuncType>
class IBaseDelegateInstance;

// A binding of one signature: calling and copying it.
template <typename RetType, typename... ArgTypes>
class IBaseDelegateInstance<RetType(ArgTypes...)> : public IDelegateInstance
{
public:
	// Calls the target; the caller makes sure it is safe to execute.
	virtual RetType Execute(ArgTypes... Args) const = 0;

	// Calls the target when it is safe (keeping a shared object alive for the call); returns whether it ran.
	virtual bool ExecuteIfSafe(ArgTypes... Args) const = 0;

	// A copy that keeps this binding's handle.
	virtual IBaseDelegateInstance* Clone() const = 0;
};
