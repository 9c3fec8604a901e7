// The enhanced input component: binds input actions' trigger events (Started, Ongoing, Triggered,
// Completed, Canceled) to handlers taking nothing, an FInputActionValue or an FInputActionInstance,
// with optional payload values; and value bindings read every frame.
#pragma once

#include "CoreMinimal.h"
#include "Components/InputComponent.h"
#include "InputAction.h"
#include "UObject/WeakObjectPtr.h"
#include "EnhancedInputComponent.generated.h"

#include <functional>

// One binding of an action's trigger event to a handler.
struct ENHANCEDINPUT_API FEnhancedInputActionEventBinding
{
	const UInputAction* GetAction() const { return Action; }
	ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
	uint32 GetHandle() const { return Handle; }
	bool IsBound() const { return Call && (!bHasObject || Object.IsValid()); }
	void Execute(const FInputActionInstance& Instance) const
	{
		if (IsBound())
		{
			Call(Instance);
		}
	}

	const UInputAction* Action = nullptr;
	ETriggerEvent TriggerEvent = ETriggerEvent::None;
	uint32 Handle = 0;
	TWeakObjectPtr<UObject> Object;
	bool bHasObject = false;
	std::function<void(const FInputActionInstance&)> Call;
};

// The current value of an action, kept up to date each frame.
struct ENHANCEDINPUT_API FEnhancedInputActionValueBinding
{
	const UInputAction* GetAction() const { return Action; }
	FInputActionValue GetValue() const { return Value; }

	const UInputAction* Action = nullptr;
	FInputActionValue Value;
	uint32 Handle = 0;
};

UCLASS(Transient)
class ENHANCEDINPUT_API UEnhancedInputComponent : public UInputComponent
{
	GENERATED_BODY()
public:
	template <class UserClass>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object, void (UserClass::*Func)())
	{
		return AddBinding(Action, TriggerEvent, Object, [Object, Func](const FInputActionInstance&) { (Object->*Func)(); });
	}
	template <class UserClass>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
		void (UserClass::*Func)(const FInputActionValue&))
	{
		return AddBinding(Action, TriggerEvent, Object, [Object, Func](const FInputActionInstance& I) { (Object->*Func)(I.GetValue()); });
	}
	template <class UserClass>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
		void (UserClass::*Func)(const FInputActionInstance&))
	{
		return AddBinding(Action, TriggerEvent, Object, [Object, Func](const FInputActionInstance& I) { (Object->*Func)(I); });
	}
	// A handler with payload values given at binding time ("BindAction(A, Started, this, &X::Begin, 2)").
	template <class UserClass, typename... ParamTypes, typename... VarTypes>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
		void (UserClass::*Func)(ParamTypes...), VarTypes... Vars)
		requires(sizeof...(VarTypes) > 0 && sizeof...(VarTypes) == sizeof...(ParamTypes))
	{
		return AddBinding(Action, TriggerEvent, Object, [Object, Func, Vars...](const FInputActionInstance&) { (Object->*Func)(Vars...); });
	}
	// A handler found by name among the object's reflected functions (no parameters, or one
	// FInputActionValue). Nothing is bound when the function does not exist.
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object, FName FunctionName);
	// A lambda (tests, script glue).
	FEnhancedInputActionEventBinding& BindActionLambda(const UInputAction* Action, ETriggerEvent TriggerEvent,
		std::function<void(const FInputActionInstance&)> Handler, UObject* Owner = nullptr)
	{
		return AddBinding(Action, TriggerEvent, Owner, std::move(Handler));
	}

	FEnhancedInputActionValueBinding& BindActionValue(const UInputAction* Action);
	FInputActionValue GetBoundActionValue(const UInputAction* Action) const;

	FEnhancedInputActionEventBinding& AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object,
		std::function<void(const FInputActionInstance&)> Call);
	bool RemoveBindingByHandle(uint32 Handle);
	void ClearActionEventBindings() { EnhancedActionEventBindings.Reset(); }
	void ClearActionValueBindings() { EnhancedActionValueBindings.Reset(); }
	void ClearActionBindings()
	{
		ClearActionEventBindings();
		ClearActionValueBindings();
		Super::ClearActionBindings();
	}
	void ClearBindingsForObject(UObject* InOwner) override;
	bool HasBindings() const override;

	const TArray<FEnhancedInputActionEventBinding>& GetActionEventBindings() const { return EnhancedActionEventBindings; }
	TArray<FEnhancedInputActionValueBinding>& GetActionValueBindings() { return EnhancedActionValueBindings; }

private:
	TArray<FEnhancedInputActionEventBinding> EnhancedActionEventBindings;
	TArray<FEnhancedInputActionValueBinding> EnhancedActionValueBindings;
	uint32 NextHandle = 1;
};
