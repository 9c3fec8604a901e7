// Snapping of actors by named sockets. A socket's name carries its match name before the first "_"
// (with "+" or "-" as its last character for the polarity) and, in later parts, a rotation step
// ("RX90": 90 degrees about X). Two sockets pair when their match names without polarity are equal
// (ignoring case) and their polarities are not the same sign.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Components/PrimitiveComponent.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "MSSRBPLibrary.generated.h"

class AActor;
class UPrimitiveComponent;

struct FSnapSocket;

// The snapping parameters (engine units and degrees).
USTRUCT(BlueprintType)
struct MSSR_API FSnapSettings
{
	GENERATED_BODY()

	FSnapSettings();

	// How far apart two sockets may be and still pair.
	UPROPERTY()
	double SearchDist = 100.0;
	// The largest turn a snap may give the moved actor (0: any).
	UPROPERTY()
	double MaxAngle = 75.0;
	// Pair sockets whatever their names.
	UPROPERTY()
	bool bIgnoreSocketName = false;
	// The actors attached to the moved ones move with them.
	UPROPERTY()
	bool bSnapAttachedToo = false;
	// Only open sockets take part: nothing but the moving selection in the sphere of
	// OpenCheckRadius just behind a target socket, no other moving part behind a source socket.
	UPROPERTY()
	bool bSnapOpenOnly = false;
	UPROPERTY()
	double OpenCheckRadius = 2.0;
	// Components tagged "nosnap" offer no sockets and are never targets.
	UPROPERTY()
	bool bUseNoSnapTag = true;
	// The rotation step of sockets whose names give none (0: the target's rotation as it is).
	UPROPERTY()
	double DefaultRotationSnap = 0.0;
	// The component classes that offer source sockets and that are targets (and close a socket in
	// the open test); a component counts only when its exact class is listed. Both start with the
	// engine's static mesh component.
	UPROPERTY()
	TArray<TSoftClassPtr<UPrimitiveComponent>> SourceComponentClasses;
	UPROPERTY()
	TArray<TSoftClassPtr<UPrimitiveComponent>> TargetComponentClasses;
	// Asked for every candidate target socket with the actors being snapped, on the game thread
	// when the search's snapshot is taken: true removes the candidate. Empty: every socket counts.
	TFunction<bool(const FSnapSocket&, const TSet<const AActor*>&)> SocketFilter;
};

// A socket found on a component.
struct MSSR_API FSnapSocket
{
	TWeakObjectPtr<UPrimitiveComponent> Comp;
	FName FullName;
	// Its place in the component's list of sockets.
	int32 Index = 0;
	FTransform Transform = FTransform::Identity;
	bool bOpen = true;

	bool IsValid() const { return Comp.IsValid() && !FullName.IsNone(); }
};

// The result of a snap: the pair and the moved actor's new world transform.
struct MSSR_API FSnapResult
{
	FTransform NewTransform = FTransform::Identity;
	FSnapSocket SourceSocket;
	FSnapSocket TargetSocket;
};

// What a socket name says.
struct MSSR_API FSnapSocketName
{
	FString MatchName;
	TCHAR Polarity = 0;
	// Rotation step in degrees about the axis (0: none given).
	double RotationStep = 0.0;
	TCHAR RotationAxis = TEXT('X');

	static FSnapSocketName Parse(const FString& Name);
	bool Pairs(const FSnapSocketName& Other) const;
};

// A socket with its parsed name and its actor's world transform.
struct MSSR_API FSnapCandidate
{
	FSnapSocket Socket;
	FSnapSocketName Name;
	FTransform ActorWorld = FTransform::Identity;
};

// The sockets of the actors to move and of every other actor of their world, taken on the game
// thread. Searching a snapshot reads no engine object, so it may run on any thread.
struct MSSR_API FSnapSearchSnapshot
{
	TArray<FSnapCandidate> Sources;
	TArray<FSnapCandidate> Targets;

	// Sources: the sockets of the live given actors. MovingActors is emptied and refilled with
	// those actors and the actors attached to them; they and the actors the given ones hang from
	// are no targets. Game thread only.
	// The settings' socket filter, when given, drops the target sockets it answers true for.
	static FSnapSearchSnapshot Take(const TArray<TWeakObjectPtr<AActor>>& Actors, TSet<AActor*>& MovingActors,
		const FSnapSettings* Settings = nullptr);

	// The nearest pair of a source and a target socket that pair by name within the settings'
	// reach and turn; Result gets the pair and the transform that joins them (Result.NewTransform
	// stays as it is when nothing is found).
	bool Search(const FSnapSettings& Settings, FSnapResult& Result) const;
};

UCLASS()
class MSSR_API UMSSRBPLibrary : public UObject
{
	GENERATED_BODY()

public:
	// Searches the best pair of a socket of the actor's components and a socket of another
	// component in reach; true when one was found. NewTransform becomes the actor's world
	// transform that joins the pair (its current one when nothing was found); with SearchOnly
	// nothing is moved.
	static bool SnapActor(AActor* Actor, const FSnapSettings& Settings, bool bSearchOnly, FTransform& NewTransform, FSnapResult& Result);
	// Whether some socket of the given actors can snap onto a socket of another actor within
	// reach: the best pair goes to OutSource and OutTarget. Moves nothing. MovingActors as
	// FSnapSearchSnapshot::Take fills it.
	static bool SearchSel(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, FSnapSocket& OutSource, FSnapSocket& OutTarget, TSet<AActor*>& MovingActors);
	// The sockets that the actor's own primitive components report, in world space.
	static TArray<FSnapSocket> CollectSockets(const AActor* Actor);
	// Whether the socket is free (the open test): a sphere of the settings' OpenCheckRadius just
	// behind the socket (along its negative X axis) holds no component of a target class other than
	// those of the socket's own group (its actor, and the actor it hangs from with everything hanging
	// there). A source socket is closed by parts of the moving actors, a target socket by anything
	// else. Game thread only.
	static bool CheckSocketOpen(const FSnapSettings& Settings, const FSnapSocket& Socket, const TSet<AActor*>& MovingActors, bool bSourceSide);
	// The name of the tag that keeps a component out of snapping.
	static const FName NAME_NoSnap;
};
