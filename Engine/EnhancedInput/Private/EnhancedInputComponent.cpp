/*
 * Keeps two lists of bindings for input actions: event bindings that call something, and value
 * bindings that hold an action's latest value. Both take handles from one counter, so a handle
 * names one binding across the two lists and RemoveBindingByHandle can search both.
 * UEnhancedPlayerInput walks the lists when it evaluates input, writing the values and collecting
 * the calls.
 */
#include "EnhancedInputComponent.h"

#include "UObject/Class.h"

FEnhancedInputActionEventBinding& UEnhancedInputComponent::AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object,
	std::function<void(const FInputActionInstance&)> Call)
{
	FEnhancedInputActionEventBinding Binding;
	Binding.Action = Action;
	Binding.TriggerEvent = TriggerEvent;
	Binding.Handle = NextHandle++;
	Binding.Object = Object;
	Binding.bHasObject = Object != nullptr;
	Binding.Call = std::move(Call);
	// The reference points into the array, so use it before another binding is added or removed.
	return EnhancedActionEventBindings.Add_GetRef(std::move(Binding));
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object, FName FunctionName)
{
	UFunction* Function = Object ? Object->FindFunction(FunctionName) : nullptr;
	if (Function == nullptr)
	{
		// Bound to nothing: the binding exists (so handles stay meaningful) but never calls.
		return AddBinding(Action, TriggerEvent, Object, nullptr);
	}
	// The object is held weakly and the function is looked up again on each call, so the binding
	// does not keep its object alive and does nothing once it is gone.
	TWeakObjectPtr<UObject> Weak(Object);
	return AddBinding(Action, TriggerEvent, Object, [Weak, FunctionName](const FInputActionInstance& Instance) {
		UObject* Target = Weak.Get();
		UFunction* Fn = Target ? Target->FindFunction(FunctionName) : nullptr;
		if (Fn == nullptr)
		{
			return;
		}
		if (Fn->NumParms == 0)
		{
			Target->ProcessEvent(Fn, nullptr);
			return;
		}
		// One parameter: the action value.
		TArray<uint8> Parms;
		Parms.SetNumZeroed(FMath::Max<int32>(Fn->ParmsSize, 1));
		Fn->InitializeParms(Parms.GetData());
		if (Fn->ParmsSize >= static_cast<int32>(sizeof(FInputActionValue)))
		{
			*reinterpret_cast<FInputActionValue*>(Parms.GetData()) = Instance.GetValue();
		}
		Target->ProcessEvent(Fn, Parms.GetData());
		// Pairs with InitializeParms and must run before the buffer is freed.
		Fn->DestroyParms(Parms.GetData());
	});
}

FEnhancedInputActionValueBinding& UEnhancedInputComponent::BindActionValue(const UInputAction* Action)
{
	for (FEnhancedInputActionValueBinding& Existing : EnhancedActionValueBindings)
	{
		// One value binding per action: a repeated call returns the existing one with its old
		// handle.
		if (Existing.Action == Action)
		{
			return Existing;
		}
	}
	FEnhancedInputActionValueBinding Binding;
	Binding.Action = Action;
	Binding.Handle = NextHandle++;
	if (Action != nullptr)
	{
		Binding.Value = FInputActionValue(Action->ValueType, FVector::ZeroVector);
	}
	return EnhancedActionValueBindings.Add_GetRef(Binding);
}

FInputActionValue UEnhancedInputComponent::GetBoundActionValue(const UInputAction* Action) const
{
	for (const FEnhancedInputActionValueBinding& Binding : EnhancedActionValueBindings)
	{
		if (Binding.Action == Action)
		{
			return Binding.Value;
		}
	}
	// An action without a value binding gives the default value, even while it is active.
	return FInputActionValue();
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
	const int32 Removed = EnhancedActionEventBindings.RemoveAll([Handle](const FEnhancedInputActionEventBinding& B) { return B.Handle == Handle; })
		+ EnhancedActionValueBindings.RemoveAll([Handle](const FEnhancedInputActionValueBinding& B) { return B.Handle == Handle; });
	return Removed > 0;
}

void UEnhancedInputComponent::ClearBindingsForObject(UObject* InOwner)
{
	Super::ClearBindingsForObject(InOwner);
	// Object.Get() is null for bindings without an object and for expired ones, so a null owner
	// would match and remove them.
	if (InOwner != nullptr)
	{
		EnhancedActionEventBindings.RemoveAll([InOwner](const FEnhancedInputActionEventBinding& B) { return B.Object.Get() == InOwner; });
	}
}

bool UEnhancedInputComponent::HasBindings() const
{
	return Super::HasBindings() || EnhancedActionEventBindings.Num() > 0 || EnhancedActionValueBindings.Num() > 0;
}
