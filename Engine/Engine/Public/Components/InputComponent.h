// The input component: an actor's list of input bindings (named actions and axes of the legacy input
// mappings, raw keys, touches). A player controller stacks the components of itself, its pawn and
// actors that enabled input, and its player input hands each frame's events to them, highest first.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Containers/EnumAsByte.h"
#include "Engine/EngineBaseTypes.h"
#include "Framework/Commands/InputChord.h"
#include "InputCoreTypes.h"
#include "UObject/WeakObjectPtr.h"
#include "InputComponent.generated.h"

#include <functional>

// The handlers a binding calls; the bound object is held weakly and a binding whose object died is skipped.
struct FInputBindingHandler
{
	TWeakObjectPtr<UObject> Object;
	bool bHasObject = false;
	std::function<void(const FKey&)> Call;

	bool IsBound() const { return Call && (!bHasObject || Object.IsValid()); }
	void Execute(const FKey& Key) const
	{
		if (IsBound())
		{
			Call(Key);
		}
	}
};

struct FInputBinding
{
	// A consuming binding hides its keys from the components below it on the stack.
	bool bConsumeInput = true;
	bool bExecuteWhenPaused = false;
};

// A named action of the player input's action mappings.
struct ENGINE_API FInputActionBinding : public FInputBinding
{
	FInputActionBinding() = default;
	FInputActionBinding(FName InActionName, EInputEvent InKeyEvent) : ActionName(InActionName), KeyEvent(InKeyEvent) {}
	FName GetActionName() const { return ActionName; }
	int32 GetHandle() const { return Handle; }

	FName ActionName;
	TEnumAsByte<EInputEvent> KeyEvent = IE_Pressed;
	bool bPaired = false;
	FInputBindingHandler ActionDelegate;
	int32 Handle = 0;
};

// A raw key (with modifiers) and an event.
struct ENGINE_API FInputKeyBinding : public FInputBinding
{
	FInputKeyBinding() = default;
	FInputKeyBinding(const FInputChord& InChord, EInputEvent InKeyEvent) : Chord(InChord), KeyEvent(InKeyEvent) {}

	FInputChord Chord;
	TEnumAsByte<EInputEvent> KeyEvent = IE_Pressed;
	FInputBindingHandler KeyDelegate;
};

// A touch event (any finger).
struct ENGINE_API FInputTouchBinding : public FInputBinding
{
	FInputTouchBinding() = default;
	explicit FInputTouchBinding(EInputEvent InKeyEvent) : KeyEvent(InKeyEvent) {}

	TEnumAsByte<EInputEvent> KeyEvent = IE_Pressed;
	std::function<void(ETouchIndex::Type, FVector)> TouchDelegate;
	TWeakObjectPtr<UObject> Object;
	bool bHasObject = false;
};

// A named axis of the player input's axis mappings; called every frame with the summed value.
struct ENGINE_API FInputAxisBinding : public FInputBinding
{
	FInputAxisBinding() = default;
	explicit FInputAxisBinding(FName InAxisName) : AxisName(InAxisName) {}

	FName AxisName;
	std::function<void(float)> AxisDelegate;
	TWeakObjectPtr<UObject> Object;
	bool bHasObject = false;
	// The value of the last frame.
	float AxisValue = 0.0f;
};

// One key read as an axis; called every frame with its value.
struct ENGINE_API FInputAxisKeyBinding : public FInputBinding
{
	FInputAxisKeyBinding() = default;
	explicit FInputAxisKeyBinding(const FKey& InKey) : AxisKey(InKey) {}

	FKey AxisKey;
	std::function<void(float)> AxisDelegate;
	TWeakObjectPtr<UObject> Object;
	bool bHasObject = false;
	float AxisValue = 0.0f;
};

UCLASS(Transient)
class ENGINE_API UInputComponent : public UActorComponent
{
	GENERATED_BODY()
public:
	UInputComponent();

	// Higher priorities get the input first among components pushed on a controller's stack.
	int32 Priority = 0;
	// When set, no component below this one on the stack gets any input.
	bool bBlockInput = false;

	// Named actions.
	template <class UserClass>
	FInputActionBinding& BindAction(FName ActionName, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)())
	{
		return AddActionBinding(FInputActionBinding(ActionName, KeyEvent), Object, [Object, Func](const FKey&) { (Object->*Func)(); });
	}
	template <class UserClass>
	FInputActionBinding& BindAction(FName ActionName, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)(FKey))
	{
		return AddActionBinding(FInputActionBinding(ActionName, KeyEvent), Object, [Object, Func](const FKey& Key) { (Object->*Func)(Key); });
	}
	// With payload values passed to the handler after nothing else ("BindAction<FDelegate>(..., 3)").
	template <class UserClass, typename... ParamTypes, typename... VarTypes>
	FInputActionBinding& BindAction(FName ActionName, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)(ParamTypes...), VarTypes... Vars)
		requires(sizeof...(VarTypes) > 0)
	{
		return AddActionBinding(FInputActionBinding(ActionName, KeyEvent), Object, [Object, Func, Vars...](const FKey&) { (Object->*Func)(Vars...); });
	}
	FInputActionBinding& AddActionBinding(FInputActionBinding Binding, UObject* Object, std::function<void(const FKey&)> Call);
	void RemoveActionBinding(int32 BindingIndex);
	void RemoveActionBindingForHandle(int32 Handle);
	void RemoveActionBinding(FName ActionName, EInputEvent KeyEvent);
	void ClearActionBindings() { ActionBindings.Reset(); }
	int32 GetNumActionBindings() const { return ActionBindings.Num(); }
	FInputActionBinding& GetActionBinding(int32 BindingIndex) { return ActionBindings[BindingIndex]; }
	const TArray<FInputActionBinding>& GetActionBindings() const { return ActionBindings; }

	// Named axes.
	template <class UserClass>
	FInputAxisBinding& BindAxis(FName AxisName, UserClass* Object, void (UserClass::*Func)(float))
	{
		FInputAxisBinding& B = BindAxis(AxisName);
		B.Object = Object;
		B.bHasObject = Object != nullptr;
		B.AxisDelegate = [Object, Func](float V) { (Object->*Func)(V); };
		return B;
	}
	// An axis without a handler whose value is read with GetAxisValue.
	FInputAxisBinding& BindAxis(FName AxisName);
	float GetAxisValue(FName AxisName) const;
	void RemoveAxisBinding(FName AxisName);
	void ClearAxisBindings() { AxisBindings.Reset(); }
	TArray<FInputAxisBinding> AxisBindings;

	// Raw keys.
	template <class UserClass>
	FInputKeyBinding& BindKey(const FInputChord& Chord, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)())
	{
		return AddKeyBinding(FInputKeyBinding(Chord, KeyEvent), Object, [Object, Func](const FKey&) { (Object->*Func)(); });
	}
	template <class UserClass>
	FInputKeyBinding& BindKey(const FKey Key, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)())
	{
		return BindKey(FInputChord(Key), KeyEvent, Object, Func);
	}
	template <class UserClass>
	FInputKeyBinding& BindKey(const FKey Key, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)(FKey))
	{
		return AddKeyBinding(FInputKeyBinding(FInputChord(Key), KeyEvent), Object, [Object, Func](const FKey& K) { (Object->*Func)(K); });
	}
	FInputKeyBinding& AddKeyBinding(FInputKeyBinding Binding, UObject* Object, std::function<void(const FKey&)> Call);
	TArray<FInputKeyBinding> KeyBindings;

	// Touches.
	template <class UserClass>
	FInputTouchBinding& BindTouch(EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)(ETouchIndex::Type, FVector))
	{
		FInputTouchBinding& B = TouchBindings.Emplace_GetRef(KeyEvent);
		B.Object = Object;
		B.bHasObject = Object != nullptr;
		B.TouchDelegate = [Object, Func](ETouchIndex::Type Finger, FVector Location) { (Object->*Func)(Finger, Location); };
		return B;
	}
	TArray<FInputTouchBinding> TouchBindings;

	// One key as an axis.
	template <class UserClass>
	FInputAxisKeyBinding& BindAxisKey(const FKey AxisKey, UserClass* Object, void (UserClass::*Func)(float))
	{
		FInputAxisKeyBinding& B = AxisKeyBindings.Emplace_GetRef(AxisKey);
		B.Object = Object;
		B.bHasObject = Object != nullptr;
		B.AxisDelegate = [Object, Func](float V) { (Object->*Func)(V); };
		return B;
	}
	TArray<FInputAxisKeyBinding> AxisKeyBindings;

	// Removes every binding whose handler belongs to Object.
	virtual void ClearBindingsForObject(UObject* InOwner);
	// True when the component has any binding the player input must look at.
	virtual bool HasBindings() const;
	// Zeroes the stored axis values (done when input is flushed).
	void ClearBindingValues();

protected:
	TArray<FInputActionBinding> ActionBindings;
	int32 NextActionHandle = 1;
};
