// Collision channels, object types, responses and the collision-enabled modes.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "CollisionTypes.generated.h"

// Channels numbered as the engine numbers them: object types and trace channels share one space of 32.
UENUM(BlueprintType)
enum ECollisionChannel : int
{
	ECC_WorldStatic UMETA(DisplayName = "WorldStatic"),
	ECC_WorldDynamic UMETA(DisplayName = "WorldDynamic"),
	ECC_Pawn UMETA(DisplayName = "Pawn"),
	ECC_Visibility UMETA(DisplayName = "Visibility"),
	ECC_Camera UMETA(DisplayName = "Camera"),
	ECC_PhysicsBody UMETA(DisplayName = "PhysicsBody"),
	ECC_Vehicle UMETA(DisplayName = "Vehicle"),
	ECC_Destructible UMETA(DisplayName = "Destructible"),
	ECC_EngineTraceChannel1,
	ECC_EngineTraceChannel2,
	ECC_EngineTraceChannel3,
	ECC_EngineTraceChannel4,
	ECC_EngineTraceChannel5,
	ECC_EngineTraceChannel6,
	ECC_GameTraceChannel1,
	ECC_GameTraceChannel2,
	ECC_GameTraceChannel3,
	ECC_GameTraceChannel4,
	ECC_GameTraceChannel5,
	ECC_GameTraceChannel6,
	ECC_GameTraceChannel7,
	ECC_GameTraceChannel8,
	ECC_GameTraceChannel9,
	ECC_GameTraceChannel10,
	ECC_GameTraceChannel11,
	ECC_GameTraceChannel12,
	ECC_GameTraceChannel13,
	ECC_GameTraceChannel14,
	ECC_GameTraceChannel15,
	ECC_GameTraceChannel16,
	ECC_GameTraceChannel17,
	ECC_GameTraceChannel18,
	ECC_OverlapAll_Deprecated UMETA(Hidden),
	ECC_MAX UMETA(Hidden),
};

#define ECC_TO_BITFIELD(x) (1 << (x))
#define CRC_TO_BITFIELD(x) (1 << (x))

UENUM(BlueprintType)
enum ECollisionResponse : int
{
	ECR_Ignore UMETA(DisplayName = "Ignore"),
	ECR_Overlap UMETA(DisplayName = "Overlap"),
	ECR_Block UMETA(DisplayName = "Block"),
	ECR_MAX UMETA(Hidden),
};

UENUM(BlueprintType)
namespace ECollisionEnabled
{
	enum Type : int
	{
		NoCollision UMETA(DisplayName = "No Collision"),
		QueryOnly UMETA(DisplayName = "Query Only (No Physics Collision)"),
		PhysicsOnly UMETA(DisplayName = "Physics Only (No Query Collision)"),
		QueryAndPhysics UMETA(DisplayName = "Collision Enabled (Query and Physics)"),
		ProbeOnly UMETA(DisplayName = "Probe Only"),
		QueryAndProbe UMETA(DisplayName = "Query and Probe"),
	};
}

inline bool CollisionEnabledHasQuery(ECollisionEnabled::Type Enabled)
{
	return Enabled == ECollisionEnabled::QueryOnly || Enabled == ECollisionEnabled::QueryAndPhysics || Enabled == ECollisionEnabled::QueryAndProbe;
}
inline bool CollisionEnabledHasPhysics(ECollisionEnabled::Type Enabled)
{
	return Enabled == ECollisionEnabled::PhysicsOnly || Enabled == ECollisionEnabled::QueryAndPhysics;
}
inline bool CollisionEnabledHasProbe(ECollisionEnabled::Type Enabled)
{
	return Enabled == ECollisionEnabled::ProbeOnly || Enabled == ECollisionEnabled::QueryAndProbe;
}

// Object types as the scripting layer names them (see UEngineTypes for the mapping to channels).
UENUM(BlueprintType)
enum EObjectTypeQuery : int
{
	ObjectTypeQuery1, ObjectTypeQuery2, ObjectTypeQuery3, ObjectTypeQuery4, ObjectTypeQuery5, ObjectTypeQuery6,
	ObjectTypeQuery7, ObjectTypeQuery8, ObjectTypeQuery9, ObjectTypeQuery10, ObjectTypeQuery11, ObjectTypeQuery12,
	ObjectTypeQuery13, ObjectTypeQuery14, ObjectTypeQuery15, ObjectTypeQuery16, ObjectTypeQuery17, ObjectTypeQuery18,
	ObjectTypeQuery19, ObjectTypeQuery20, ObjectTypeQuery21, ObjectTypeQuery22, ObjectTypeQuery23, ObjectTypeQuery24,
	ObjectTypeQuery25, ObjectTypeQuery26, ObjectTypeQuery27, ObjectTypeQuery28, ObjectTypeQuery29, ObjectTypeQuery30,
	ObjectTypeQuery31, ObjectTypeQuery32,
	ObjectTypeQuery_MAX UMETA(Hidden),
};

UENUM(BlueprintType)
enum ETraceTypeQuery : int
{
	TraceTypeQuery1, TraceTypeQuery2, TraceTypeQuery3, TraceTypeQuery4, TraceTypeQuery5, TraceTypeQuery6,
	TraceTypeQuery7, TraceTypeQuery8, TraceTypeQuery9, TraceTypeQuery10, TraceTypeQuery11, TraceTypeQuery12,
	TraceTypeQuery13, TraceTypeQuery14, TraceTypeQuery15, TraceTypeQuery16, TraceTypeQuery17, TraceTypeQuery18,
	TraceTypeQuery19, TraceTypeQuery20, TraceTypeQuery21, TraceTypeQuery22, TraceTypeQuery23, TraceTypeQuery24,
	TraceTypeQuery25, TraceTypeQuery26, TraceTypeQuery27, TraceTypeQuery28, TraceTypeQuery29, TraceTypeQuery30,
	TraceTypeQuery31, TraceTypeQuery32,
	TraceTypeQuery_MAX UMETA(Hidden),
};

// One response per channel. New containers block every channel.
USTRUCT(BlueprintType)
struct ENGINE_API FCollisionResponseContainer
{
	GENERATED_BODY()

	static constexpr int32 NumChannels = 32;

	FCollisionResponseContainer() { SetAllChannels(ECR_Block); }
	explicit FCollisionResponseContainer(ECollisionResponse DefaultResponse) { SetAllChannels(DefaultResponse); }

	// True when the response changed.
	bool SetResponse(ECollisionChannel Channel, ECollisionResponse NewResponse);
	// True when any response changed.
	bool SetAllChannels(ECollisionResponse NewResponse);
	bool ReplaceChannels(ECollisionResponse OldResponse, ECollisionResponse NewResponse);
	ECollisionResponse GetResponse(ECollisionChannel Channel) const
	{
		const int32 Index = static_cast<int32>(Channel);
		return (Index >= 0 && Index < NumChannels) ? static_cast<ECollisionResponse>(EnumArray[Index]) : ECR_Ignore;
	}
	// Per channel the lesser of the two responses.
	static FCollisionResponseContainer CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B);
	static const FCollisionResponseContainer& GetDefaultResponseContainer();

	bool operator==(const FCollisionResponseContainer& Other) const;
	bool operator!=(const FCollisionResponseContainer& Other) const { return !(*this == Other); }

	uint8 EnumArray[NumChannels] = {};
};

// Conversions between channels and the scripting layer's object and trace type lists. The first six
// object types are the engine's object channels, the first two trace types its trace channels, and the
// game channels follow in both lists in order.
class ENGINE_API UEngineTypes
{
public:
	static ECollisionChannel ConvertToCollisionChannel(ETraceTypeQuery TraceType);
	static ECollisionChannel ConvertToCollisionChannel(EObjectTypeQuery ObjectType);
	static EObjectTypeQuery ConvertToObjectType(ECollisionChannel CollisionChannel);
	static ETraceTypeQuery ConvertToTraceType(ECollisionChannel CollisionChannel);
};
