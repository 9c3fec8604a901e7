// Typed values that flow over the ports of the dynamic event graph and into Lua: each value knows
// its port data type; values travel as thread-safe shared pointers in output arrays.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ObjectHold.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicData.generated.h"

UENUM()
enum class EDynamicPortDataType : uint8
{
	eInvalid = 0,
	eSceneNode = 1,
	eSceneNodeQuery = 2,
	eSequence = 3,
	eSceneState = 4,
	eVariable = 5,
	eString = 6,
	eInteger = 7,
	eBoolean = 8,
	eExecution = 9,
	eNumber = 10,
	eMediaAction = 11,
	eStringOption = 12,
	eUser = 13,
	eUserReference = 14,
	eUserQuery = 15,
	eVoiceCommand = 16,
	eHand = 17,
	eMaterial = 18,
	eColor = 19,
	eArray = 20,
	eTransform = 21,
	eJsonObject = 22,
	eJsonArray = 23,
	eGenericUObjectPointer = 24,
};

struct FVornicDynamicData
{
	virtual ~FVornicDynamicData() = default;
	virtual EDynamicPortDataType GetType() const = 0;
};

using FVornicDynamicDataPtr = TSharedPtr<FVornicDynamicData, ESPMode::ThreadSafe>;

// The execution pulse: no payload.
struct FExecutionData : FVornicDynamicData
{
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eExecution; }
};

// A value that names a package entity by its key: a scene node, a sequence, a scene state, a variable,
// a material, a query or a voice command.
struct FVornicKeyData : FVornicDynamicData
{
	explicit FVornicKeyData(const FVornicGUID& InReference) : Reference(InReference) {}
	virtual FVornicGUID GetGUID() const { return Reference; }
	FVornicGUID Reference;
};

template <EDynamicPortDataType KType>
struct TVornicKeyData : FVornicKeyData
{
	explicit TVornicKeyData(const FVornicGUID& InReference = FVornicGUID()) : FVornicKeyData(InReference) {}
	EDynamicPortDataType GetType() const override { return KType; }
};

struct FSceneNodeData : TVornicKeyData<EDynamicPortDataType::eSceneNode>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FSequenceData : TVornicKeyData<EDynamicPortDataType::eSequence>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FSceneStateData : TVornicKeyData<EDynamicPortDataType::eSceneState>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FVariableData : TVornicKeyData<EDynamicPortDataType::eVariable>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FMaterialData : TVornicKeyData<EDynamicPortDataType::eMaterial>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FSceneNodeQueryData : TVornicKeyData<EDynamicPortDataType::eSceneNodeQuery>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FUserQueryData : TVornicKeyData<EDynamicPortDataType::eUserQuery>
{
	using TVornicKeyData::TVornicKeyData;
};
struct FVoiceCommandData : TVornicKeyData<EDynamicPortDataType::eVoiceCommand>
{
	using TVornicKeyData::TVornicKeyData;
};

struct FIntegerData : FVornicDynamicData
{
	explicit FIntegerData(int32 InValue = 0) : Value(InValue) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eInteger; }
	int32 Value = 0;
};

struct FDoubleData : FVornicDynamicData
{
	explicit FDoubleData(double InValue = 0.0) : Value(InValue) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eNumber; }
	double Value = 0.0;
};

// A hand-part code.
struct FHandData : FVornicDynamicData
{
	explicit FHandData(int64 InHandParts = 0) : HandParts(InHandParts) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eHand; }
	int64 HandParts = 0;
};

struct FColorData : FVornicDynamicData
{
	explicit FColorData(const FLinearColor& InValue = FLinearColor(0, 0, 0, 0)) : Value(InValue) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eColor; }
	FLinearColor Value;
};

// The chosen option's text of an option port.
struct FStringOptionData : FVornicDynamicData
{
	explicit FStringOptionData(FString InValue = FString()) : Value(MoveTemp(InValue)) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eStringOption; }
	FString Value;
};

// The chosen user option's text of a user-reference port.
struct FUserReferenceData : FVornicDynamicData
{
	explicit FUserReferenceData(FString InValue = FString()) : Value(MoveTemp(InValue)) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eUserReference; }
	FString Value;
};

struct FJsonObjectData : FVornicDynamicData
{
	explicit FJsonObjectData(TSharedPtr<FJsonObject> InValue = nullptr) : Value(MoveTemp(InValue)) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eJsonObject; }
	TSharedPtr<FJsonObject> Value;
};

struct FJsonArrayData : FVornicDynamicData
{
	explicit FJsonArrayData(TSharedPtr<TArray<TSharedPtr<FJsonValue>>> InValue = nullptr) : Value(MoveTemp(InValue)) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eJsonArray; }
	TSharedPtr<TArray<TSharedPtr<FJsonValue>>> Value;
};

struct FBooleanData : FVornicDynamicData
{
	explicit FBooleanData(bool bInValue = false) : Value(bInValue) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eBoolean; }
	bool Value = false;
};

struct FStringData : FVornicDynamicData
{
	explicit FStringData(FString InValue = FString()) : Value(MoveTemp(InValue)) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eString; }
	FString Value;
};

struct FPlayerControllerData : FVornicDynamicData
{
	explicit FPlayerControllerData(APlayerController* InController = nullptr) : Controller(InController) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eUser; }
	TWeakObjectPtr<APlayerController> Controller;
};

// An engine object, held (ObjectHold.h): an object made for a script (a request an operation
// reports with) lives while a run's value keeps it.
struct FGenericUObjectPointerData : FVornicDynamicData
{
	explicit FGenericUObjectPointerData(UObject* InObject = nullptr) : Object(InObject) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eGenericUObjectPointer; }
	TObjectHold<UObject> Object;
};

// A list of values (elements may be empty).
struct FArrayData : FVornicDynamicData
{
	FArrayData() = default;
	explicit FArrayData(TArray<FVornicDynamicDataPtr> InElements) : Elements(MoveTemp(InElements)) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eArray; }
	TArray<FVornicDynamicDataPtr> Elements;
};

struct FTransformData : FVornicDynamicData
{
	explicit FTransformData(const FTransform& InValue = FTransform::Identity) : Value(InValue) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eTransform; }
	FTransform Value;
};

// Makes a shared value of a record type.
template <typename T, typename... ArgTypes>
FVornicDynamicDataPtr MakeDynamicData(ArgTypes&&... Args)
{
	return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
}

// The value as its record type when it has that record's type, else null.
template <typename T>
const T* DynamicDataAs(const FVornicDynamicDataPtr& Value, EDynamicPortDataType Type)
{
	return Value && Value->GetType() == Type ? static_cast<const T*>(Value.Get()) : nullptr;
}

// A number as graph text: fixed notation with six decimals, trailing zeros and a bare point
// removed, negative zero as "0" (3 -> "3", 2.5 -> "2.5", 1.23456789 -> "1.234568").
VORNICRIZIZIRI_API FString VornicShortNumberText(double Value);

// The value a port of the given type receives: integers and numbers entering a text port become
// text; everything else (no value included) passes unchanged.
VORNICRIZIZIRI_API FVornicDynamicDataPtr VornicCoerceDataToPortType(EDynamicPortDataType PortType, const FVornicDynamicDataPtr& Value);
