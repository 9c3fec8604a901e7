// Dynamic delegates: bindings to reflected functions by object and function name. They are called
// through the object's reflection (ProcessEvent), so only UFUNCTIONs can be bound.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "UObject/WeakObjectPtr.h"

#include <type_traits>

class UObject;
class UFunction;

namespace UE::CoreUObject::Private
{
	// The arguments of one call, as pointers in declaration order. Writable marks parameters that
	// the function may change (non-const references), copied back after the call.
	struct FDynamicCallArgs
	{
		void* const* Args = nullptr;
		const bool* Writable = nullptr;
		const int32* Sizes = nullptr;
		int32 Num = 0;
		void* ReturnValue = nullptr;
		int32 ReturnSize = 0;
	};

	// "&UFoo::OnBar" -> "OnBar": the function name of an AddDynamic argument.
	COREUOBJECT_API FName FunctionNameFromText(const TCHAR* Text);
}

class COREUOBJECT_API FScriptDelegate
{
public:
	FScriptDelegate() = default;
	FScriptDelegate(const UObject* InObject, FName InFunctionName) { BindUFunction(InObject, InFunctionName); }

	void BindUFunction(const UObject* InObject, const FName& InFunctionName);
	void Unbind();
	void Clear() { Unbind(); }
	// True when the object lives and has the function.
	bool IsBound() const;
	bool IsBoundToObject(const void* InObject) const;
	bool IsBoundToObjectEvenIfUnreachable(const void* InObject) const;
	bool IsCompactable() const { return FunctionName == NAME_None || !Object.Get(true); }
	UObject* GetUObject() const { return Object.Get(); }
	UObject* GetUObjectEvenIfUnreachable() const { return Object.Get(true); }
	FName GetFunctionName() const { return FunctionName; }
	FString ToString() const;

	// Calls the bound function with a parameter block laid out as its parameters.
	void ProcessDelegate(void* Parameters) const;
	// Calls the bound function with typed arguments; false when it is not bound or the arguments do
	// not fit the function's parameters.
	bool ProcessDelegateWithArgs(const UE::CoreUObject::Private::FDynamicCallArgs& Args) const;

	bool operator==(const FScriptDelegate& Other) const
	{
		return Object == Other.Object && FunctionName == Other.FunctionName;
	}
	bool operator!=(const FScriptDelegate& Other) const { return !(*this == Other); }

private:
	FWeakObjectPtr Object;
	FName FunctionName;
};

class COREUOBJECT_API FMulticastScriptDelegate
{
public:
	bool IsBound() const;
	bool Contains(const FScriptDelegate& Delegate) const;
	bool Contains(const UObject* InObject, FName InFunctionName) const;
	void Add(const FScriptDelegate& Delegate);
	void AddUnique(const FScriptDelegate& Delegate);
	void Remove(const FScriptDelegate& Delegate);
	void Remove(const UObject* InObject, FName InFunctionName);
	void RemoveAll(const void* Object);
	void Clear() { InvocationList.Empty(); }
	int32 Num() const { return InvocationList.Num(); }
	TArray<UObject*> GetAllObjects() const;
	FString ToString() const;

	// Calls every binding in order with the same parameter block. Bindings added during the call are
	// not called; bindings removed during the call are skipped.
	void ProcessMulticastDelegate(void* Parameters) const;
	void ProcessMulticastDelegateWithArgs(const UE::CoreUObject::Private::FDynamicCallArgs& Args) const;

protected:
	TArray<FScriptDelegate> InvocationList;
};

template <typename Signature>
class TBaseDynamicDelegate;

template <typename RetType, typename... ArgTypes>
class TBaseDynamicDelegate<RetType(ArgTypes...)> : public FScriptDelegate
{
public:
	TBaseDynamicDelegate() = default;

	template <typename UserClass>
	void __Internal_BindDynamic(UserClass* InObject, RetType (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		BindUFunction(InObject, InFunctionName);
	}
	template <typename UserClass>
	void __Internal_BindDynamic(UserClass* InObject, RetType (UserClass::*)(ArgTypes...) const, FName InFunctionName)
	{
		BindUFunction(InObject, InFunctionName);
	}

	RetType Execute(ArgTypes... Args) const
	{
		if constexpr (std::is_void_v<RetType>)
		{
			Call(nullptr, Args...);
		}
		else
		{
			RetType Result{};
			Call(&Result, Args...);
			return Result;
		}
	}

	bool ExecuteIfBound(ArgTypes... Args) const
	{
		if (!IsBound())
		{
			return false;
		}
		if constexpr (std::is_void_v<RetType>)
		{
			return Call(nullptr, Args...);
		}
		else
		{
			RetType Result{};
			return Call(&Result, Args...);
		}
	}

private:
	bool Call(void* Result, ArgTypes&... Args) const
	{
		void* Ptrs[sizeof...(ArgTypes) + 1] = {const_cast<void*>(static_cast<const void*>(&Args))..., nullptr};
		bool Writable[sizeof...(ArgTypes) + 1] = {(std::is_lvalue_reference_v<ArgTypes> && !std::is_const_v<std::remove_reference_t<ArgTypes>>)..., false};
		int32 Sizes[sizeof...(ArgTypes) + 1] = {static_cast<int32>(sizeof(std::decay_t<ArgTypes>))..., 0};
		UE::CoreUObject::Private::FDynamicCallArgs CallArgs;
		CallArgs.Args = Ptrs;
		CallArgs.Writable = Writable;
		CallArgs.Sizes = Sizes;
		CallArgs.Num = static_cast<int32>(sizeof...(ArgTypes));
		CallArgs.ReturnValue = Result;
		if constexpr (!std::is_void_v<RetType>)
		{
			CallArgs.ReturnSize = static_cast<int32>(sizeof(RetType));
		}
		return ProcessDelegateWithArgs(CallArgs);
	}
};

template <typename... ArgTypes>
class TBaseDynamicMulticastDelegate : public FMulticastScriptDelegate
{
public:
	template <typename UserClass>
	void __Internal_AddDynamic(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		AddUnique(FScriptDelegate(InObject, InFunctionName));
	}
	template <typename UserClass>
	void __Internal_AddUniqueDynamic(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		AddUnique(FScriptDelegate(InObject, InFunctionName));
	}
	template <typename UserClass>
	void __Internal_RemoveDynamic(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		Remove(InObject, InFunctionName);
	}
	template <typename UserClass>
	bool __Internal_IsAlreadyBound(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName) const
	{
		return Contains(InObject, InFunctionName);
	}

	void Broadcast(ArgTypes... Args) const
	{
		void* Ptrs[sizeof...(ArgTypes) + 1] = {const_cast<void*>(static_cast<const void*>(&Args))..., nullptr};
		bool Writable[sizeof...(ArgTypes) + 1] = {(std::is_lvalue_reference_v<ArgTypes> && !std::is_const_v<std::remove_reference_t<ArgTypes>>)..., false};
		int32 Sizes[sizeof...(ArgTypes) + 1] = {static_cast<int32>(sizeof(std::decay_t<ArgTypes>))..., 0};
		UE::CoreUObject::Private::FDynamicCallArgs CallArgs;
		CallArgs.Args = Ptrs;
		CallArgs.Writable = Writable;
		CallArgs.Sizes = Sizes;
		CallArgs.Num = static_cast<int32>(sizeof...(ArgTypes));
		ProcessMulticastDelegateWithArgs(CallArgs);
	}
};

#define BindDynamic(UserObject, FuncName) __Internal_BindDynamic(UserObject, FuncName, UE::CoreUObject::Private::FunctionNameFromText(TEXT(#FuncName)))
#define AddDynamic(UserObject, FuncName) __Internal_AddDynamic(UserObject, FuncName, UE::CoreUObject::Private::FunctionNameFromText(TEXT(#FuncName)))
#define AddUniqueDynamic(UserObject, FuncName) __Internal_AddUniqueDynamic(UserObject, FuncName, UE::CoreUObject::Private::FunctionNameFromText(TEXT(#FuncName)))
#define RemoveDynamic(UserObject, FuncName) __Internal_RemoveDynamic(UserObject, FuncName, UE::CoreUObject::Private::FunctionNameFromText(TEXT(#FuncName)))
#define IsAlreadyBound(UserObject, FuncName) __Internal_IsAlreadyBound(UserObject, FuncName, UE::CoreUObject::Private::FunctionNameFromText(TEXT(#FuncName)))

#define VORNIC_DYN_MC(Name, ...) class Name : public TBaseDynamicMulticastDelegate<__VA_ARGS__> {}
#define VORNIC_DYN_SC(Name, Sig) class Name : public TBaseDynamicDelegate<Sig> {}

#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(Name) VORNIC_DYN_MC(Name)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(Name, T1, N1) VORNIC_DYN_MC(Name, T1)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(Name, T1, N1, T2, N2) VORNIC_DYN_MC(Name, T1, T2)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) VORNIC_DYN_MC(Name, T1, T2, T3)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) VORNIC_DYN_MC(Name, T1, T2, T3, T4)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) VORNIC_DYN_MC(Name, T1, T2, T3, T4, T5)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6) VORNIC_DYN_MC(Name, T1, T2, T3, T4, T5, T6)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SevenParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6, T7, N7) VORNIC_DYN_MC(Name, T1, T2, T3, T4, T5, T6, T7)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_EightParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6, T7, N7, T8, N8) VORNIC_DYN_MC(Name, T1, T2, T3, T4, T5, T6, T7, T8)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_NineParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6, T7, N7, T8, N8, T9, N9) VORNIC_DYN_MC(Name, T1, T2, T3, T4, T5, T6, T7, T8, T9)
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE(Name, Owner, Member) VORNIC_DYN_MC(Name)
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_OneParam(Name, Owner, Member, T1, N1) VORNIC_DYN_MC(Name, T1)
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_TwoParams(Name, Owner, Member, T1, N1, T2, N2) VORNIC_DYN_MC(Name, T1, T2)
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_ThreeParams(Name, Owner, Member, T1, N1, T2, N2, T3, N3) VORNIC_DYN_MC(Name, T1, T2, T3)
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_FourParams(Name, Owner, Member, T1, N1, T2, N2, T3, N3, T4, N4) VORNIC_DYN_MC(Name, T1, T2, T3, T4)
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_FiveParams(Name, Owner, Member, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) VORNIC_DYN_MC(Name, T1, T2, T3, T4, T5)

#define DECLARE_DYNAMIC_DELEGATE(Name) VORNIC_DYN_SC(Name, void())
#define DECLARE_DYNAMIC_DELEGATE_OneParam(Name, T1, N1) VORNIC_DYN_SC(Name, void(T1))
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(Name, T1, N1, T2, N2) VORNIC_DYN_SC(Name, void(T1, T2))
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) VORNIC_DYN_SC(Name, void(T1, T2, T3))
#define DECLARE_DYNAMIC_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) VORNIC_DYN_SC(Name, void(T1, T2, T3, T4))
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) VORNIC_DYN_SC(Name, void(T1, T2, T3, T4, T5))
#define DECLARE_DYNAMIC_DELEGATE_SixParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6) VORNIC_DYN_SC(Name, void(T1, T2, T3, T4, T5, T6))
#define DECLARE_DYNAMIC_DELEGATE_RetVal(Ret, Name) VORNIC_DYN_SC(Name, Ret())
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(Ret, Name, T1, N1) VORNIC_DYN_SC(Name, Ret(T1))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(Ret, Name, T1, N1, T2, N2) VORNIC_DYN_SC(Name, Ret(T1, T2))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(Ret, Name, T1, N1, T2, N2, T3, N3) VORNIC_DYN_SC(Name, Ret(T1, T2, T3))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FourParams(Ret, Name, T1, N1, T2, N2, T3, N3, T4, N4) VORNIC_DYN_SC(Name, Ret(T1, T2, T3, T4))
