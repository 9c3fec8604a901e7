// The typed ports of the dynamic event graph's nodes, and the kinds of those nodes.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"

enum class EDynamicNodeType : uint8
{
	Source = 0,
	Event = 1,
	Response = 2,
	State = 3,
	Operator = 4,
	Invalid = 255,
};

// How a port's value comes about.
enum class EPortDynamicity : uint8
{
	// Worked out later from the node's inputs or connections.
	Unresolved = 0,
	// Changes with each execution.
	Dynamic = 1,
	// Kept up to date continuously by a state node.
	Live = 2,
	// A constant known at load.
	Static = 3,
	Invalid = 255,
};

enum class EPortDataSource : int32
{
	None = 0,
	// The value of the node's input port SourceIndex.
	Input = 1,
	// Result SourceIndex of the node's script.
	Script = 2,
};

enum class EInputAggregationPolicy : uint8
{
	Unset = 0,
	Default = 1,
	Slice = 2,
	Reduce = 3,
};

// (previous value) before a port's value changes; then the change itself.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnDynamicPortPreChange, const FVornicDynamicDataPtr&);
DECLARE_MULTICAST_DELEGATE(FOnDynamicPortChange);

struct FVornicDynamicInputPort
{
	EDynamicPortDataType DataType = EDynamicPortDataType::eInvalid;
	FString Caption;
	FString Name;
	EPortDynamicity Dynamicity = EPortDynamicity::Unresolved;
	EInputAggregationPolicy AggregationPolicy = EInputAggregationPolicy::Unset;
	FVornicDynamicDataPtr StaticData;
	bool bConnected = false;
	bool bRequired = true;
	bool bValid = true;
	FOnDynamicPortPreChange OnPreChange;
	FOnDynamicPortChange OnChange;
};

struct FVornicDynamicOutputPort
{
	EDynamicPortDataType DataType = EDynamicPortDataType::eInvalid;
	FString Caption;
	FString Name;
	EPortDynamicity Dynamicity = EPortDynamicity::Unresolved;
	EPortDataSource DataSource = EPortDataSource::None;
	int32 SourceIndex = 0;
	FVornicDynamicDataPtr StaticData;
	bool bValid = true;
	FOnDynamicPortPreChange OnPreChange;
	FOnDynamicPortChange OnChange;
	// The port's dynamicity was worked out.
	FOnDynamicPortChange OnDynamicityResolved;
};

using FVornicDynamicInputPortPtr = TSharedPtr<FVornicDynamicInputPort, ESPMode::ThreadSafe>;
using FVornicDynamicOutputPortPtr = TSharedPtr<FVornicDynamicOutputPort, ESPMode::ThreadSafe>;
