// The typed ports of the dynamic event graph's nodes, the kinds of those nodes and the codes that
// tell how a port's value comes about.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "Templates/SharedPointer.h"

struct FVornicExecutionContext;
using FVornicExecutionContextPtr = TSharedPtr<FVornicExecutionContext, ESPMode::ThreadSafe>;

// The diagram kind of a node.
enum class EDynamicNodeKind : int8
{
	Invalid = -1,
	Source = 0,
	Event = 1,
	Response = 2,
	State = 3,
	Operator = 4,
};

// How a port's value comes about. Compared as signed numbers the codes order Invalid <
// Undetermined < Dynamic < Live < Static; where a value depends on several inputs the smallest wins.
enum class EPortDynamicity : int8
{
	// Cannot be resolved (missing source, or a node kind that gives none).
	Invalid = -1,
	// Derived from an input by the dynamicity pass.
	Undetermined = 0,
	// Exists only within one run; read through an execution context.
	Dynamic = 1,
	// Changes while the scene runs; pushed to listeners.
	Live = 2,
	// Fixed once the scene is set up.
	Static = 3,
};

// How a script response takes an input's value: whole, once per element, or its first element.
enum class EPortAggregation : uint8
{
	None = 1,
	Slice = 2,
	Reduce = 3,
};

enum class EPortDataSource : int32
{
	None = 0,
	// The value of the node's input port SourceIndex.
	Input = 1,
	// Result SourceIndex of the node's script.
	Script = 2,
};

// A port's listener list. Listeners run newest first, and a broadcast works on the list as it was
// when it started (a listener added meanwhile waits for the next one).
template <typename... ArgTypes>
class TVornicPortMulticast
{
public:
	using FDelegate = TDelegate<void(ArgTypes...)>;

	FDelegateHandle Add(FDelegate&& Delegate)
	{
		if (!Delegate.IsBound())
		{
			return FDelegateHandle();
		}
		const FDelegateHandle Handle = Delegate.GetHandle();
		Listeners.Add(MakeShared<FDelegate>(MoveTemp(Delegate)));
		return Handle;
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	FDelegateHandle AddUObject(UserClass* Object, MethodType Method, VarTypes&&... Vars)
	{
		return Add(FDelegate::CreateUObject(Object, Method, Forward<VarTypes>(Vars)...));
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	FDelegateHandle AddRaw(UserClass* Object, MethodType Method, VarTypes&&... Vars)
	{
		return Add(FDelegate::CreateRaw(Object, Method, Forward<VarTypes>(Vars)...));
	}
	template <typename FunctorType>
	FDelegateHandle AddLambda(FunctorType&& Functor)
	{
		return Add(FDelegate::CreateLambda(Forward<FunctorType>(Functor)));
	}

	bool Remove(FDelegateHandle Handle)
	{
		return Handle.IsValid() && Listeners.RemoveAll([&](const TSharedPtr<FDelegate>& Listener) { return Listener->GetHandle() == Handle; }) > 0;
	}
	void RemoveAll(const void* Object)
	{
		Listeners.RemoveAll([&](const TSharedPtr<FDelegate>& Listener) { return Listener->IsBoundToObject(Object); });
	}
	bool IsBoundToObject(const void* Object) const
	{
		return Listeners.ContainsByPredicate([&](const TSharedPtr<FDelegate>& Listener) { return Listener->IsBoundToObject(Object); });
	}
	bool IsBound() const
	{
		return Listeners.ContainsByPredicate([](const TSharedPtr<FDelegate>& Listener) { return Listener->IsBound(); });
	}
	int32 Num() const { return Listeners.Num(); }
	void Clear() { Listeners.Empty(); }

	void Broadcast(ArgTypes... Args) const
	{
		const TArray<TSharedPtr<FDelegate>> Snapshot = Listeners;
		for (int32 Index = Snapshot.Num() - 1; Index >= 0; --Index)
		{
			Snapshot[Index]->ExecuteIfBound(Args...);
		}
	}

private:
	TArray<TSharedPtr<FDelegate>> Listeners;
};

// Announces a port's new value (first wave of a live change).
using FVornicPortPreDataChanged = TVornicPortMulticast<const FVornicDynamicDataPtr&>;
// Announces that a live change is complete (second wave).
using FVornicPortDataChanged = TVornicPortMulticast<>;
// Fires the execution that leaves through an output port.
using FVornicPortExecute = TVornicPortMulticast<const FVornicExecutionContextPtr&>;

struct VORNICRIZIZIRI_API FVornicDynamicInputPort
{
	EDynamicPortDataType Type = EDynamicPortDataType::eInvalid;
	FString Caption;
	FString Name;
	EPortDynamicity Dynamicity = EPortDynamicity::Undetermined;
	EPortAggregation AggregationPolicy = EPortAggregation::None;
	// The diagram's value, replaced by the resolved static value or the latest live value.
	FVornicDynamicDataPtr Data;
	// A connection feeds the port.
	bool bConnected = false;
	// A script response needs a value here.
	bool bRequired = true;
	// False when the diagram marks the port in error.
	bool bValid = true;
	FVornicPortPreDataChanged PreDataChangedDelegate;
	FVornicPortDataChanged DataChangedDelegate;

	// Takes a live value (converted to the port's type) and passes it on.
	void OnPreDataChanged(const FVornicDynamicDataPtr& NewValue);
	void OnDataChanged();
};

struct VORNICRIZIZIRI_API FVornicDynamicOutputPort
{
	EDynamicPortDataType Type = EDynamicPortDataType::eInvalid;
	FString Caption;
	FString Name;
	EPortDynamicity Dynamicity = EPortDynamicity::Undetermined;
	EPortDataSource DataSource = EPortDataSource::None;
	// Input index (Input) or script result index (Script).
	int32 SourceIndex = -1;
	// Fixed or live value; an execution port holds an FExecutionData.
	FVornicDynamicDataPtr Data;
	bool bValid = true;
	FVornicPortExecute ExecuteDelegate;
	FVornicPortPreDataChanged PreDataChangedDelegate;
	FVornicPortDataChanged DataChangedDelegate;

	// Takes a live value unchanged and passes it on.
	void OnPreDataChanged(const FVornicDynamicDataPtr& NewValue);
	void OnDataChanged();
};

using FVornicDynamicInputPortPtr = TSharedPtr<FVornicDynamicInputPort, ESPMode::ThreadSafe>;
using FVornicDynamicOutputPortPtr = TSharedPtr<FVornicDynamicOutputPort, ESPMode::ThreadSafe>;
