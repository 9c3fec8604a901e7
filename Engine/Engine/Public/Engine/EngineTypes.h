// Types shared by the game framework: end-play reasons, attachment rules, mobility, spawn collision
// handling, and (from CollisionTypes.h) collision channels, responses and hit results.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/CollisionTypes.h"
#include "Engine/EngineBaseTypes.h"
#include "EngineTypes.generated.h"

// Why an actor or component leaves play.
UENUM(BlueprintType)
namespace EEndPlayReason
{
	enum Type : int
	{
		// Explicitly destroyed.
		Destroyed,
		// The world is being torn down for a level change.
		LevelTransition,
		// The play session ended (editor play only).
		EndPlayInEditor,
		// The level holding the actor was removed.
		RemovedFromWorld,
		// The application is shutting down.
		Quit,
	};
}

// How one part (location, rotation or scale) of a transform is treated when attaching.
UENUM(BlueprintType)
enum class EAttachmentRule : uint8
{
	// Keeps the relative value as it was: the world value changes to follow the new parent.
	KeepRelative,
	// Keeps the world value: the relative value is computed from the new parent.
	KeepWorld,
	// Takes the parent's (or socket's) value: relative location/rotation zero, relative scale one.
	SnapToTarget,
};

// How location, rotation and scale are treated when a component is attached.
USTRUCT(BlueprintType)
struct ENGINE_API FAttachmentTransformRules
{
	GENERATED_BODY()

	static FAttachmentTransformRules KeepRelativeTransform;
	static FAttachmentTransformRules KeepWorldTransform;
	static FAttachmentTransformRules SnapToTargetNotIncludingScale;
	static FAttachmentTransformRules SnapToTargetIncludingScale;

	FAttachmentTransformRules() = default;
	FAttachmentTransformRules(EAttachmentRule InRule, bool bInWeldSimulatedBodies)
		: LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bWeldSimulatedBodies(bInWeldSimulatedBodies)
	{
	}
	FAttachmentTransformRules(EAttachmentRule InLocationRule, EAttachmentRule InRotationRule, EAttachmentRule InScaleRule, bool bInWeldSimulatedBodies)
		: LocationRule(InLocationRule), RotationRule(InRotationRule), ScaleRule(InScaleRule), bWeldSimulatedBodies(bInWeldSimulatedBodies)
	{
	}

	UPROPERTY(EditAnywhere)
	EAttachmentRule LocationRule = EAttachmentRule::KeepRelative;

	UPROPERTY(EditAnywhere)
	EAttachmentRule RotationRule = EAttachmentRule::KeepRelative;

	UPROPERTY(EditAnywhere)
	EAttachmentRule ScaleRule = EAttachmentRule::KeepRelative;

	UPROPERTY(EditAnywhere)
	bool bWeldSimulatedBodies = false;
};

// How one part of a transform is treated when detaching.
UENUM(BlueprintType)
enum class EDetachmentRule : uint8
{
	// The relative value is kept and becomes the world value.
	KeepRelative,
	// The world value is kept.
	KeepWorld,
};

USTRUCT(BlueprintType)
struct ENGINE_API FDetachmentTransformRules
{
	GENERATED_BODY()

	static FDetachmentTransformRules KeepRelativeTransform;
	static FDetachmentTransformRules KeepWorldTransform;

	FDetachmentTransformRules() = default;
	FDetachmentTransformRules(EDetachmentRule InRule, bool bInCallModify)
		: LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bCallModify(bInCallModify)
	{
	}
	FDetachmentTransformRules(EDetachmentRule InLocationRule, EDetachmentRule InRotationRule, EDetachmentRule InScaleRule, bool bInCallModify)
		: LocationRule(InLocationRule), RotationRule(InRotationRule), ScaleRule(InScaleRule), bCallModify(bInCallModify)
	{
	}
	// The detachment that mirrors an attachment: snapping or keeping relative detaches keeping relative.
	FDetachmentTransformRules(const FAttachmentTransformRules& AttachmentRules, bool bInCallModify);

	UPROPERTY(EditAnywhere)
	EDetachmentRule LocationRule = EDetachmentRule::KeepRelative;

	UPROPERTY(EditAnywhere)
	EDetachmentRule RotationRule = EDetachmentRule::KeepRelative;

	UPROPERTY(EditAnywhere)
	EDetachmentRule ScaleRule = EDetachmentRule::KeepRelative;

	UPROPERTY(EditAnywhere)
	bool bCallModify = true;
};

// Whether a scene component may move once it is registered.
UENUM(BlueprintType)
namespace EComponentMobility
{
	enum Type : int
	{
		// Never moves once registered; moves are refused.
		Static,
		// Does not move but may change (lights that change colour).
		Stationary,
		// Moves freely.
		Movable,
	};
}

// What a spawn does when the new actor would overlap blocking geometry.
UENUM(BlueprintType)
enum class ESpawnActorCollisionHandlingMethod : uint8
{
	// The actor class's own default.
	Undefined,
	// Spawns where asked, overlapping or not.
	AlwaysSpawn,
	// Moves the actor out of the way if it can, and spawns anyway.
	AdjustIfPossibleButAlwaysSpawn,
	// Moves the actor out of the way if it can, otherwise does not spawn.
	AdjustIfPossibleButDontSpawnIfColliding,
	// Does not spawn when the actor would overlap.
	DontSpawnIfColliding,
};

// How a location given with an attachment is read.
UENUM()
namespace EAttachLocation
{
	enum Type : int
	{
		KeepRelativeOffset,
		KeepWorldPosition,
		SnapToTarget,
		SnapToTargetIncludingScale,
	};
}

// Whether a move is a teleport (physics state reset) or a sweep-free move.
UENUM()
enum class ETeleportType : uint8
{
	None,
	TeleportPhysics,
	ResetPhysics,
};

ENGINE_API ETeleportType TeleportFlagToEnum(bool bTeleport);
ENGINE_API bool TeleportEnumToFlag(ETeleportType Teleport);

// The space in which a transform is expressed.
UENUM()
enum ERelativeTransformSpace : int
{
	RTS_World,
	RTS_Actor,
	RTS_Component,
	RTS_ParentBoneSpace,
};

// How character movement moves: on ground, falling, flying, ...
UENUM(BlueprintType)
enum EMovementMode : int
{
	MOVE_None,
	MOVE_Walking,
	MOVE_NavWalking,
	MOVE_Falling,
	MOVE_Swimming,
	MOVE_Flying,
	MOVE_Custom,
	MOVE_MAX,
};

// Which local player (if any) a pawn or actor takes input from automatically.
UENUM()
namespace EAutoReceiveInput
{
	enum Type : int
	{
		Disabled,
		Player0,
		Player1,
		Player2,
		Player3,
		Player4,
		Player5,
		Player6,
		Player7,
	};
}

// When a pawn is possessed by an AI controller automatically.
UENUM()
enum class EAutoPossessAI : uint8
{
	Disabled,
	PlacedInWorld,
	Spawned,
	PlacedInWorldOrSpawned,
};

// How a component was created: in the constructor, by a construction script, or at run time.
UENUM()
enum class EComponentCreationMethod : uint8
{
	Native,
	SimpleConstructionScript,
	UserConstructionScript,
	Instance,
};

// Whether a component's socket is a bone or a socket.
UENUM()
namespace EComponentSocketType
{
	enum Type : int
	{
		Invalid,
		Bone,
		Socket,
	};
}

// A socket as QuerySupportedSockets reports it.
struct FComponentSocketDescription
{
	FName Name;
	TEnumAsByte<EComponentSocketType::Type> Type = EComponentSocketType::Invalid;

	FComponentSocketDescription() = default;
	FComponentSocketDescription(FName InName, EComponentSocketType::Type InType) : Name(InName), Type(InType) {}
};

// What makes a component update its transform.
enum class EUpdateTransformFlags : int32
{
	None = 0x0,
	SkipPhysicsUpdate = 0x1,
	PropagateFromParent = 0x2,
	OnlyUpdateIfUsingSocket = 0x4,
};
ENUM_CLASS_FLAGS(EUpdateTransformFlags);
