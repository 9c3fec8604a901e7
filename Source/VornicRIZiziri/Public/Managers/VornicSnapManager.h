// Keeps the scene's snapping rules, the sockets registered by socket nodes and the reservations
// that hold a socket for a node while it glides onto it.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "MSSRBPLibrary.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSnapManager.generated.h"

class AVornicSocketNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicSnapManager : public UObject
{
	GENERATED_BODY()

public:
	// The scene's snapping parameters (document values in engine units).
	void SetMaxAngle(double Angle) { Settings.MaxAngle = Angle; }
	void SetSearchDistance(double Distance) { Settings.SearchDistance = Distance; }
	void SetObstructionDistance(double Distance) { Settings.ObstructionDistance = Distance; }
	FSnapSettings GetSnapSettings() const { return Settings; }

	// Drops entries whose socket node is gone, then adds the node unless it is registered.
	void RegisterSocket(AVornicSocketNode* SocketNode);
	void UnregisterSocket(AVornicSocketNode* SocketNode);
	TArray<AVornicSocketNode*> GetRegisteredSockets() const;

	// Records that Actor holds the socket until now + Duration + 2 seconds (dropping expired
	// reservations and those whose socket node is gone first).
	void ReserveSocket(AVornicSocketNode* SocketNode, AActor* Actor, float Duration);
	// Every reservation of that socket by that actor ends at the earlier of its own end and now + 0.5 s.
	void ReleaseGlide(AVornicSocketNode* SocketNode, AActor* Actor);
	// The end time of the actor's reservation of the socket; none when it holds none.
	TOptional<double> GetReservationEnd(const AVornicSocketNode* SocketNode, const AActor* Actor) const;

	// The socket node behind a socket the snapping library found on a scene node's mesh component.
	static AVornicSocketNode* ResolveSocketNodeFromInternalSnapSocket(const FSnapSocket& Socket);

private:
	struct FReservation
	{
		TWeakObjectPtr<AVornicSocketNode> Socket;
		TWeakObjectPtr<AActor> Actor;
		double End = 0.0;
	};

	double Now() const;

	FSnapSettings Settings;
	mutable FCriticalSection Lock;
	TArray<TWeakObjectPtr<AVornicSocketNode>> Sockets;
	TArray<FReservation> Reservations;
};
