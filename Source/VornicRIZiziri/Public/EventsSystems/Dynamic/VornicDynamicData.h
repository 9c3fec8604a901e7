// Typed values that flow over the ports of the dynamic event graph and into Lua: each value knows
// its port data type; values travel as thread-safe shared pointers in output arrays.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerController.h"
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

struct FBooleanData : FVornicDynamicData
{
	explicit FBooleanData(bool bInValue = false) : bValue(bInValue) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eBoolean; }
	bool bValue = false;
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

struct FGenericUObjectPointerData : FVornicDynamicData
{
	explicit FGenericUObjectPointerData(UObject* InObject = nullptr) : Object(InObject) {}
	EDynamicPortDataType GetType() const override { return EDynamicPortDataType::eGenericUObjectPointer; }
	TWeakObjectPtr<UObject> Object;
};
