// TAttribute: a widget property that holds either a value or a getter that is asked every time the
// value is read (a "bound" attribute), so that widgets follow their owner's state without being told.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

#include <type_traits>

template <typename ObjectType>
class TAttribute
{
public:
	typedef TDelegate<ObjectType()> FGetter;

	TAttribute() : Value(), bIsSet(false) {}

	// A constant value (anything the value type can be made from).
	template <typename OtherType, typename = std::enable_if_t<std::is_constructible_v<ObjectType, const OtherType&>>>
	TAttribute(const OtherType& InInitialValue) : Value(InInitialValue), bIsSet(true)
	{
	}

	TAttribute(const FGetter& InGetter) : Value(), bIsSet(true), Getter(InGetter) {}

	static TAttribute Create(const FGetter& InGetter) { return TAttribute(InGetter); }
	template <typename FunctorType>
	static TAttribute CreateLambda(FunctorType&& InFunctor)
	{
		return TAttribute(FGetter::CreateLambda(std::forward<FunctorType>(InFunctor)));
	}
	template <typename UserClass, typename MethodType>
	static TAttribute CreateSP(UserClass* InObject, MethodType InMethod)
	{
		return TAttribute(FGetter::CreateSP(InObject, InMethod));
	}
	template <typename UserClass, typename MethodType>
	static TAttribute CreateUObject(UserClass* InObject, MethodType InMethod)
	{
		return TAttribute(FGetter::CreateUObject(InObject, InMethod));
	}

	void Set(const ObjectType& InNewValue)
	{
		Getter = FGetter();
		Value = InNewValue;
		bIsSet = true;
	}
	void Bind(const FGetter& InGetter)
	{
		bIsSet = true;
		Getter = InGetter;
	}
	template <typename FunctorType>
	void BindLambda(FunctorType&& InFunctor)
	{
		Bind(FGetter::CreateLambda(std::forward<FunctorType>(InFunctor)));
	}

	// The value: the getter's answer when bound (a getter whose object died keeps the last value).
	const ObjectType& Get() const
	{
		if (Getter.IsBound())
		{
			Value = Getter.Execute();
		}
		return Value;
	}
	const ObjectType& Get(const ObjectType& DefaultValue) const { return bIsSet ? Get() : DefaultValue; }

	bool IsSet() const { return bIsSet; }
	bool IsBound() const { return Getter.IsBound(); }
	const FGetter& GetBinding() const { return Getter; }

	bool IdenticalTo(const TAttribute& Other) const
	{
		return !IsBound() && !Other.IsBound() && bIsSet == Other.bIsSet && (!bIsSet || Value == Other.Value);
	}

private:
	mutable ObjectType Value;
	bool bIsSet;
	FGetter Getter;
};

template <typename T>
TAttribute<T> MakeAttributeLambda(TFunction<T()> InFunction)
{
	return TAttribute<T>::CreateLambda(MoveTemp(InFunction));
}
