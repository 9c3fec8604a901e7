// Snapping of actors and components by named sockets: a socket on a moving object (the source) is
// brought onto a matching socket of a resting object (the target).
//
// A socket's name carries its rules. The part before the first "_" decides which sockets mate; a
// final "+" or "-" is a polarity, and a marked name mates only with the opposite mark or with an
// unmarked name. The tokens after it, separated by "_", set rotation steps ("R45", "RY15": degrees
// about the socket's X, Y or Z axis), scale matching ("S1", "SZ0": per axis, 0 keeps the scale) and
// attachment to the target ("A"). Transform products are A * B: A first, then B.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/LatentActionManager.h"
#include "Engine/OverlapResult.h"
#include "GameFramework/Actor.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "MSSRBPLibrary.generated.h"

class AActor;
class UActorComponent;
class UPrimitiveComponent;
class USceneComponent;
class FSnapSceneCopy;

// One socket found on a component.
USTRUCT(BlueprintType)
struct MSSR_API FSnapSocket
{
	GENERATED_BODY()

	FSnapSocket() = default;
	// Always starts open.
	FSnapSocket(UPrimitiveComponent* InComp, const FString& InName, const FString& InRest, const FTransform& InT, FName InFullName, int32 InIndex);
	FSnapSocket(const TWeakObjectPtr<UPrimitiveComponent>& InComp, const FString& InName, const FString& InRest, const FTransform& InT, FName InFullName,
		int32 InIndex);

	// The name part (up to the first "_"), with its polarity mark if any.
	UPROPERTY(BlueprintReadWrite)
	FString Name;
	// The parameter list after the first "_".
	UPROPERTY(BlueprintReadWrite)
	FString Rest;
	// World transform when found or last refreshed.
	UPROPERTY(BlueprintReadWrite)
	FTransform T = FTransform::Identity;
	UPROPERTY(BlueprintReadWrite)
	TWeakObjectPtr<UPrimitiveComponent> Comp;
	// The name the component knows the socket by (for a spline end: the spline's name + "_0" or "_1").
	UPROPERTY(BlueprintReadWrite)
	FName FullName;
	UPROPERTY(BlueprintReadWrite)
	bool bOpen = true;
	// Instance of an instanced static mesh; 0 for every other socket.
	UPROPERTY(BlueprintReadWrite)
	int32 Index = 0;

	// Same full name, component and instance.
	bool operator==(const FSnapSocket& Other) const { return FullName == Other.FullName && Comp == Other.Comp && Index == Other.Index; }
	bool operator!=(const FSnapSocket& Other) const { return !(*this == Other); }
};

MSSR_API uint32 GetTypeHash(const FSnapSocket& Socket);

// The parameters of one socket search or snap.
USTRUCT(BlueprintType)
struct MSSR_API FSnapSettings
{
	GENERATED_BODY()

	FSnapSettings();

	// Reach of the search sphere around each source socket, and the largest accepted distance.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	float SearchDist = 100.0f;
	// Largest deviation (degrees) of the two forward axes from exactly opposite directions.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	float MaxAngle = 75.0f;
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	bool bIgnoreSocketName = false;
	// Actors (components) attached below the selection offer source sockets too.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite, AdvancedDisplay)
	bool bSnapAttachedToo = false;
	// Only free sockets take part (see CheckSocketOpen).
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	bool bSnapOpenOnly = false;
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite, AdvancedDisplay)
	float OpenCheckRadius = 2.0f;
	// Components tagged "nosnap" offer no sockets and are never targets.
	UPROPERTY(EditAnywhere, Config, AdvancedDisplay)
	bool bUseNoSnapTag = true;
	// Rotation steps about X, Y, Z (degrees) when no socket name gives any; 0 keeps that axis.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	FVector DefaultRotSnap = FVector(90.0, 360.0, 360.0);
	// Per-axis scale matching when no socket name gives any; 0 keeps the scale on that axis.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	FVector DefaultScaleSnap = FVector(1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	bool bIgnoreSocketParams = false;
	// Without an attachment to the target, a moved actor joins the actor the target's owner hangs from.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite)
	bool bAttachToParent = false;
	// Attach at the target socket's name (static mesh components are attached without one).
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite, AdvancedDisplay)
	bool bAttachToSocket = true;
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite, AdvancedDisplay)
	bool bIgnoreSplineSocketScale = true;
	// Exact classes (not subclasses) that offer source sockets and that serve as targets.
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite, AdvancedDisplay)
	TArray<TSoftClassPtr<UPrimitiveComponent>> SourceComponentClasses;
	UPROPERTY(EditAnywhere, Config, BlueprintReadWrite, AdvancedDisplay)
	TArray<TSoftClassPtr<UPrimitiveComponent>> TargetComponentClasses;

	// Asked for each candidate target socket with the actors being moved; true rejects it. Copies
	// of the settings carry their own copy of it.
	TFunction<bool(const FSnapSocket&, const TSet<const AActor*>&)> IsSocketTakenFunc;
};

// A joint between a socket of the queried object and a socket of its neighbour.
USTRUCT(BlueprintType)
struct MSSR_API FSnapLink
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadWrite)
	FSnapSocket SourceSocket;
	UPROPERTY(BlueprintReadWrite)
	FSnapSocket TargetSocket;

	bool operator==(const FSnapLink& Other) const { return SourceSocket == Other.SourceSocket && TargetSocket == Other.TargetSocket; }
};

MSSR_API uint32 GetTypeHash(const FSnapLink& Link);

// Snapping parameters read from socket names.
USTRUCT(BlueprintType)
struct MSSR_API FSnapParameters
{
	GENERATED_BODY()

	bool bRotate = false;
	UPROPERTY(BlueprintReadWrite)
	FVector SnapAngles = FVector::ZeroVector;
	UPROPERTY(BlueprintReadWrite)
	bool bScale = false;
	UPROPERTY(BlueprintReadWrite)
	FVector SnapScale = FVector::ZeroVector;
	UPROPERTY(BlueprintReadWrite)
	bool bAttach = false;
};

// An actor or scene component with its new world transform.
USTRUCT(BlueprintType)
struct MSSR_API FObjectAndTransform
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadWrite)
	TWeakObjectPtr<UObject> Object;
	UPROPERTY(BlueprintReadWrite)
	FTransform T = FTransform::Identity;
};

USTRUCT(BlueprintType)
struct MSSR_API FSnapResult
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadWrite)
	FSnapSocket SourceSocket;
	UPROPERTY(BlueprintReadWrite)
	FSnapSocket TargetSocket;
	// Every moved object with its new world transform, in processing order.
	UPROPERTY(BlueprintReadWrite)
	TArray<FObjectAndTransform> NewTransforms;
	UPROPERTY(BlueprintReadWrite)
	FSnapParameters SnapParams;
};

UCLASS()
class MSSR_API UMSSRBPLibrary : public UObject
{
	GENERATED_BODY()

public:
	// The component tag that keeps a component out of snapping.
	static const FName NAME_NoSnap;

	// Names --------------------------------------------------------------------------------------

	// Parses a parameter list; true when a token was recognised. Only the fields that tokens name
	// are written.
	UFUNCTION(BlueprintCallable)
	static bool SocketParams(const FString& Rest, FSnapParameters& Params);
	// Whether two name parts may mate.
	UFUNCTION(BlueprintCallable)
	static bool MatchName(const FString& A, const FString& B);
	// Splits a socket name at its first "_" into the name part and the parameter list.
	static void SplitName(const FString& SocketName, FString& OutName, FString& OutRest);

	// Sockets ------------------------------------------------------------------------------------

	// Appends the component's snap sockets; true when it appended at least one.
	UFUNCTION(BlueprintCallable)
	static bool GetAllSockets(TArray<FSnapSocket>& Sockets, UActorComponent* Component);
	// The socket's present world transform (identity when its component is gone).
	static FTransform GetSocketTransform(const FSnapSocket& Socket);
	// A named mesh socket's present world transform, on instance Index of an instanced mesh.
	static FTransform GetSocketTransform(UPrimitiveComponent* Component, FName SocketName, int32 Index);

	// Search -------------------------------------------------------------------------------------

	// The closest matching, facing (and, when asked, open) pair of a socket of the actors and a
	// socket of another object nearby. Attached receives the actors attached below the selection.
	static bool SearchSel(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, FSnapSocket& Source, FSnapSocket& Target,
		TSet<const AActor*>& Attached);
	static bool SearchSelComp(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings, FSnapSocket& Source, FSnapSocket& Target);
	// The same searches over a copy of the scene taken on the game thread; any thread.
	static bool SearchSel(const FSnapSceneCopy& Scene, const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, FSnapSocket& Source,
		FSnapSocket& Target, TSet<const AActor*>& Attached);
	static bool SearchSelComp(const FSnapSceneCopy& Scene, const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings,
		FSnapSocket& Source, FSnapSocket& Target);
	// The targets of one source socket; true when a pair was accepted (written with BestDist).
	static bool SearchSocket(FSnapSettings Settings, const FSnapSocket& Socket, float& BestDist, const TSet<const AActor*>& IgnoreActors,
		const TArray<UPrimitiveComponent*>& IgnoreComponents, FSnapSocket& Source, FSnapSocket& Target, TSet<FSnapSocket>& OpenCache);
	// Whether the socket is free: nothing of a target class just behind it, except the moving
	// actors (target side) or except everything but them (source side).
	static bool CheckSocketOpen(FSnapSettings Settings, TSet<FSnapSocket>& OpenCache, const FSnapSocket& Socket, const TSet<const AActor*>& MovingActors,
		bool bSourceSide);
	// Adds every actor attached below Actor, depth first.
	static void GetAllAttachedActors(AActor* Actor, TSet<const AActor*>& Actors);
	static bool SphereOverlapComponents(UObject* WorldContext, FVector Center, float Radius, const TSet<const AActor*>& IgnoreActors,
		const TArray<UPrimitiveComponent*>& IgnoreComponents, TArray<FOverlapResult>& Overlaps);

	// Snapping -----------------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	static bool SnapActor(AActor* Actor, FSnapSettings SnapSettings, bool SearchOnly, FTransform& NewTransform, FSnapResult& Result);
	UFUNCTION(BlueprintCallable)
	static bool SnapActors(const TArray<AActor*>& Actors, FSnapSettings SnapSettings, bool SearchOnly, FSnapResult& Result);
	UFUNCTION(BlueprintCallable)
	static bool SnapComponents(TArray<USceneComponent*> Components, FSnapSettings SnapSettings, bool TestOnly, FSnapResult& Result);
	// The stored destinations moved along with the target socket; false when it has not moved
	// (or is gone).
	UFUNCTION(BlueprintCallable)
	static bool UpdateResult(const FSnapResult& Result, TArray<FObjectAndTransform>& Updated);

	static bool SnapActors_Impl(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, bool bSearchOnly, FSnapResult& Result);
	static bool SnapComponents_Impl(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings, bool bTestOnly, FSnapResult& Result);
	// Moves the actors (components) for a found pair.
	static bool SnapSel(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, bool bSearchOnly, FSnapResult& Result, FSnapSocket& Source,
		FSnapSocket& Target, TSet<const AActor*>& Attached);
	static bool SnapSelComp(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings, bool bTestOnly, FSnapResult& Result,
		FSnapSocket& Source, FSnapSocket& Target);

	// Connections --------------------------------------------------------------------------------

	// The joints of the actor with its neighbours, or of the whole group reachable from it.
	UFUNCTION(BlueprintCallable)
	static bool MSSR_GetConnected(const AActor* Actor, TArray<FSnapLink>& Connected, FSnapSettings SnapSettings, bool bRecursive);
	UFUNCTION(BlueprintCallable)
	static bool MSSR_GetConnectedComponents(USceneComponent* Component, TArray<FSnapLink>& Connected, FSnapSettings SnapSettings);
	// Whether Actor2 is reachable from Actor1 through joints; Path runs from Actor2 back.
	UFUNCTION(BlueprintCallable)
	static bool MSSR_IsConnected(const AActor* Actor1, const AActor* Actor2, TArray<FSnapLink>& Path, FSnapSettings SnapSettings);
	static bool MSSR_GetConnected(const AActor* Actor, const TSet<const AActor*>& IgnoreActors, TSet<FSnapLink>& Links, FSnapSettings SnapSettings);
	static bool MSSR_GetAllConnectedImpl(const AActor* Actor, TSet<const AActor*>& Actors, TSet<FSnapLink>& Links, FSnapSettings SnapSettings);

	// Latent -------------------------------------------------------------------------------------

	// Searches on a worker thread, then computes the snap (moving nothing) on the game thread.
	UFUNCTION(BlueprintCallable)
	static void SnapActorsAsync(UObject* WorldContextObject, const TArray<AActor*>& Actors, FSnapSettings SnapSettings, FSnapResult& Result, bool& Return,
		FLatentActionInfo LatentInfo);
	UFUNCTION(BlueprintCallable)
	static void SnapComponentsAsync(UObject* WorldContextObject, TArray<USceneComponent*> Components, FSnapSettings SnapSettings, FSnapResult& Result,
		bool& Return, FLatentActionInfo LatentInfo);
	// Moves the result's objects to their snapped transforms over Duration seconds, following the
	// target while it moves.
	UFUNCTION(BlueprintCallable)
	static void SmoothMove(UObject* WorldContextObject, float Duration, const FSnapResult& SnapResult, FLatentActionInfo LatentInfo);
};
