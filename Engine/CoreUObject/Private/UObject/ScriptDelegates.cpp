/*
 * Binds script delegates to an object and a function name and calls them through reflection. A
 * single delegate looks the name up on the object at each call, so a dead object or unknown name
 * makes the call do nothing. Calls take either a ready parameter block or separate argument
 * pointers, which are checked and copied into a temporary block. The multicast delegate forwards a
 * broadcast to its list of single delegates in order.
 */
#include "UObject/ScriptDelegates.h"

#include "Logging/LogMacros.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogScriptDelegate, Log, All);

namespace UE::CoreUObject::Private
{
	// Reduces "&AActor::OnHit" to "OnHit": the last "::" is at index 7, so Mid(9) drops the
	// qualifier and the ampersand with it. The later RemoveFromStart handles unqualified text such
	// as "&OnHit".
	FName FunctionNameFromText(const TCHAR* Text)
	{
		FString Name(Text);
		const int32 Sep = Name.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		if (Sep != INDEX_NONE)
		{
			Name = Name.Mid(Sep + 2);
		}
		Name.TrimStartAndEndInline();
		Name.RemoveFromStart(TEXT("&"));
		return FName(*Name);
	}
}

void FScriptDelegate::BindUFunction(const UObject* InObject, const FName& InFunctionName)
{
	Object = InObject;
	FunctionName = InFunctionName;
}

void FScriptDelegate::Unbind()
{
	Object.Reset();
	FunctionName = NAME_None;
}

bool FScriptDelegate::IsBound() const
{
	UObject* Obj = Object.Get();
	return Obj != nullptr && FunctionName != NAME_None && Obj->FindFunction(FunctionName) != nullptr;
}

bool FScriptDelegate::IsBoundToObject(const void* InObject) const
{
	return InObject != nullptr && Object.Get() == InObject;
}

bool FScriptDelegate::IsBoundToObjectEvenIfUnreachable(const void* InObject) const
{
	// Passing true lets an object already marked for destruction still match, so RemoveAll can
	// drop its bindings during teardown.
	return InObject != nullptr && Object.Get(true) == InObject;
}

FString FScriptDelegate::ToString() const
{
	UObject* Obj = Object.Get();
	return Obj ? Obj->GetPathName() + TEXT(".") + FunctionName.ToString() : FString(TEXT("(null)"));
}

// Hands the block over unchecked, so the caller must have laid it out exactly like the function's
// parameters.
void FScriptDelegate::ProcessDelegate(void* Parameters) const
{
	UObject* Obj = Object.Get();
	if (Obj == nullptr)
	{
		return;
	}
	if (UFunction* Function = Obj->FindFunction(FunctionName))
	{
		Obj->ProcessEvent(Function, Parameters);
	}
}

bool FScriptDelegate::ProcessDelegateWithArgs(const UE::CoreUObject::Private::FDynamicCallArgs& Args) const
{
	UObject* Obj = Object.Get();
	if (Obj == nullptr)
	{
		return false;
	}
	UFunction* Function = Obj->FindFunction(FunctionName);
	if (Function == nullptr)
	{
		return false;
	}
	TArray<FProperty*> Params;
	FProperty* Return = nullptr;
	for (FProperty* P : Function->GetOwnProperties())
	{
		if (P->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			Return = P;
		}
		else
		{
			Params.Add(P);
		}
	}
	// The arguments must match the function's parameters one for one.
	if (Params.Num() != Args.Num)
	{
		UE_LOG(LogScriptDelegate, Error, TEXT("%s takes %d parameters, the delegate passes %d"), *FunctionName.ToString(), Params.Num(), Args.Num);
		return false;
	}
	for (int32 I = 0; I < Params.Num(); ++I)
	{
		if (Args.Sizes != nullptr && Args.Sizes[I] != Params[I]->GetSize())
		{
			UE_LOG(LogScriptDelegate, Error, TEXT("Parameter %d of %s does not match the delegate's argument"), I, *FunctionName.ToString());
			return false;
		}
	}
	TArray<uint8> Storage;
	Storage.SetNumZeroed(std::max<int32>(Function->ParmsSize, 1) + 16);
	// Rounds the address up to a multiple of 16, for example 0x1009 to 0x1010. The shift is at
	// most 15 bytes, which the 16 spare bytes in Storage cover.
	void* Parms = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + 15) & ~UPTRINT(15));
	Function->InitializeParms(Parms);
	for (int32 I = 0; I < Params.Num(); ++I)
	{
		Params[I]->CopySingleValue(Params[I]->ContainerPtrToValuePtr<void>(Parms), Args.Args[I]);
	}
	Obj->ProcessEvent(Function, Parms);
	for (int32 I = 0; I < Params.Num(); ++I)
	{
		// Copying back must come before DestroyParms, which ends the lifetime of the values in the
		// block.
		if (Args.Writable != nullptr && Args.Writable[I])
		{
			Params[I]->CopySingleValue(Args.Args[I], Params[I]->ContainerPtrToValuePtr<void>(Parms));
		}
	}
	// A ReturnSize of 0 skips the size check. On a mismatch the return value is dropped, yet the
	// method still reports true because the function ran.
	if (Return != nullptr && Args.ReturnValue != nullptr && (Args.ReturnSize == 0 || Args.ReturnSize == Return->GetSize()))
	{
		Return->CopySingleValue(Args.ReturnValue, Return->ContainerPtrToValuePtr<void>(Parms));
	}
	Function->DestroyParms(Parms);
	return true;
}

bool FMulticastScriptDelegate::IsBound() const
{
	for (const FScriptDelegate& D : InvocationList)
	{
		if (D.IsBound())
		{
			return true;
		}
	}
	return false;
}

bool FMulticastScriptDelegate::Contains(const FScriptDelegate& Delegate) const
{
	return InvocationList.Contains(Delegate);
}

bool FMulticastScriptDelegate::Contains(const UObject* InObject, FName InFunctionName) const
{
	return Contains(FScriptDelegate(InObject, InFunctionName));
}

void FMulticastScriptDelegate::Add(const FScriptDelegate& Delegate)
{
	// Pruning compactable entries on each addition keeps them from piling up in the list.
	InvocationList.RemoveAll([](const FScriptDelegate& D) { return D.IsCompactable(); });
	InvocationList.Add(Delegate);
}

void FMulticastScriptDelegate::AddUnique(const FScriptDelegate& Delegate)
{
	if (!Contains(Delegate))
	{
		Add(Delegate);
	}
}

void FMulticastScriptDelegate::Remove(const FScriptDelegate& Delegate)
{
	// Drops every equal entry, so a binding that was added twice goes in one call.
	InvocationList.Remove(Delegate);
}

void FMulticastScriptDelegate::Remove(const UObject* InObject, FName InFunctionName)
{
	Remove(FScriptDelegate(InObject, InFunctionName));
}

void FMulticastScriptDelegate::RemoveAll(const void* Object)
{
	InvocationList.RemoveAll([Object](const FScriptDelegate& D) { return D.IsBoundToObjectEvenIfUnreachable(Object); });
}

TArray<UObject*> FMulticastScriptDelegate::GetAllObjects() const
{
	TArray<UObject*> Result;
	for (const FScriptDelegate& D : InvocationList)
	{
		if (UObject* Obj = D.GetUObject())
		{
			Result.Add(Obj);
		}
	}
	return Result;
}

FString FMulticastScriptDelegate::ToString() const
{
	FString Out(TEXT("("));
	for (int32 I = 0; I < InvocationList.Num(); ++I)
	{
		Out += (I ? TEXT(",") : TEXT("")) + InvocationList[I].ToString();
	}
	return Out + TEXT(")");
}

void FMulticastScriptDelegate::ProcessMulticastDelegate(void* Parameters) const
{
	// A called function may add or remove bindings, so the loop walks a copy and checks the live
	// list before each call. With A, B and C bound, if A removes B, then B is skipped and C still
	// runs. A binding added meanwhile waits for the next broadcast.
	const TArray<FScriptDelegate> Snapshot = InvocationList;
	for (const FScriptDelegate& D : Snapshot)
	{
		if (InvocationList.Contains(D))
		{
			D.ProcessDelegate(Parameters);
		}
	}
}

void FMulticastScriptDelegate::ProcessMulticastDelegateWithArgs(const UE::CoreUObject::Private::FDynamicCallArgs& Args) const
{
	const TArray<FScriptDelegate> Snapshot = InvocationList;
	for (const FScriptDelegate& D : Snapshot)
	{
		if (InvocationList.Contains(D))
		{
			// The bindings share Args, so a later one receives what an earlier one wrote to a
			// writable argument, and the last return value copied out is the one that stays.
			D.ProcessDelegateWithArgs(Args);
		}
	}
}
