/*
 * Holds the action, axis, key and touch bindings of one component and lets callers add, remove and
 * query them. It stores the callbacks but does not call them: whoever processes input walks the
 * lists and writes the axis values that GetAxisValue reads. Handles and pairing are settled when
 * an action binding is added.
 */
#include "Components/InputComponent.h"

UInputComponent::UInputComponent()
{
	// Input components do not tick: the player input drives them.
	PrimaryComponentTick.bCanEverTick = false;
}

FInputActionBinding& UInputComponent::AddActionBinding(FInputActionBinding Binding, UObject* Object, std::function<void(const FKey&)> Call)
{
	Binding.ActionDelegate.Object = Object;
	// Tells a binding made without an object from one whose object pointer later reads null.
	Binding.ActionDelegate.bHasObject = Object != nullptr;
	Binding.ActionDelegate.Call = std::move(Call);
	Binding.Handle = NextActionHandle++;
	// A pressed and a released binding of one action are a pair: both see the key even when consuming.
	for (FInputActionBinding& Other : ActionBindings)
	{
		// Binding "Jump" pressed and then "Jump" released marks both as paired. Two pressed
		// bindings do not pair with each other, nor does a repeat or double-click binding with
		// anything.
		if (Other.ActionName == Binding.ActionName && Other.KeyEvent != Binding.KeyEvent
			&& (Other.KeyEvent == IE_Pressed || Other.KeyEvent == IE_Released) && (Binding.KeyEvent == IE_Pressed || Binding.KeyEvent == IE_Released))
		{
			Other.bPaired = true;
			Binding.bPaired = true;
		}
	}
	// The reference points into the array, so a later add or remove can invalidate it; keep the
	// Handle instead.
	return ActionBindings.Add_GetRef(std::move(Binding));
}

void UInputComponent::RemoveActionBinding(int32 BindingIndex)
{
	if (ActionBindings.IsValidIndex(BindingIndex))
	{
		ActionBindings.RemoveAt(BindingIndex);
	}
}

void UInputComponent::RemoveActionBindingForHandle(int32 Handle)
{
	ActionBindings.RemoveAll([Handle](const FInputActionBinding& B) { return B.Handle == Handle; });
}

void UInputComponent::RemoveActionBinding(FName ActionName, EInputEvent KeyEvent)
{
	ActionBindings.RemoveAll([ActionName, KeyEvent](const FInputActionBinding& B) { return B.ActionName == ActionName && B.KeyEvent == KeyEvent; });
}

FInputAxisBinding& UInputComponent::BindAxis(FName AxisName)
{
	return AxisBindings.Emplace_GetRef(AxisName);
}

float UInputComponent::GetAxisValue(FName AxisName) const
{
	// The first binding of that name answers, and an unbound axis reads as 0.
	for (const FInputAxisBinding& B : AxisBindings)
	{
		if (B.AxisName == AxisName)
		{
			return B.AxisValue;
		}
	}
	return 0.0f;
}

void UInputComponent::RemoveAxisBinding(FName AxisName)
{
	AxisBindings.RemoveAll([AxisName](const FInputAxisBinding& B) { return B.AxisName == AxisName; });
}

FInputKeyBinding& UInputComponent::AddKeyBinding(FInputKeyBinding Binding, UObject* Object, std::function<void(const FKey&)> Call)
{
	Binding.KeyDelegate.Object = Object;
	Binding.KeyDelegate.bHasObject = Object != nullptr;
	Binding.KeyDelegate.Call = std::move(Call);
	return KeyBindings.Add_GetRef(std::move(Binding));
}

void UInputComponent::ClearBindingsForObject(UObject* InOwner)
{
	// Bindings without an object would match a null owner, so null must not reach the comparisons
	// below.
	if (InOwner == nullptr)
	{
		return;
	}
	ActionBindings.RemoveAll([InOwner](const FInputActionBinding& B) { return B.ActionDelegate.Object.Get() == InOwner; });
	KeyBindings.RemoveAll([InOwner](const FInputKeyBinding& B) { return B.KeyDelegate.Object.Get() == InOwner; });
	AxisBindings.RemoveAll([InOwner](const FInputAxisBinding& B) { return B.Object.Get() == InOwner; });
	AxisKeyBindings.RemoveAll([InOwner](const FInputAxisKeyBinding& B) { return B.Object.Get() == InOwner; });
	TouchBindings.RemoveAll([InOwner](const FInputTouchBinding& B) { return B.Object.Get() == InOwner; });
}

bool UInputComponent::HasBindings() const
{
	return ActionBindings.Num() > 0 || AxisBindings.Num() > 0 || KeyBindings.Num() > 0 || TouchBindings.Num() > 0 || AxisKeyBindings.Num() > 0;
}

void UInputComponent::ClearBindingValues()
{
	// Clears values only; the bindings stay, and the axes read 0 until new input is written.
	for (FInputAxisBinding& B : AxisBindings)
	{
		B.AxisValue = 0.0f;
	}
	for (FInputAxisKeyBinding& B : AxisKeyBindings)
	{
		B.AxisValue = 0.0f;
	}
}
