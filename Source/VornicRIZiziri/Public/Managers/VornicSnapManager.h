// Keeps the scene's snapping rules, the sockets registered by socket nodes and the reservations
// (glides) that hold a socket for a node while it moves onto it, and answers whether a socket is
// taken by a part that sits on it or glides into it.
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
	UVornicSnapManager();

	// The scene's defaults: 2 m reach, 75 degrees, open sockets only within 50 cm, the taken-socket test.
	void CreateDefaultSnapSettings();
	// The document's snapping settings: degrees, and metres stored as centimetres.
	void SetMaxAngle(double Angle);
	void SetSearchDistance(double Distance);
	// Above 0.0001 m only sockets with nothing that close count as open.
	void SetObstructionDistance(double Distance);
	// A copy of the settings, the taken-socket test included (it answers false once the manager is gone).
	FSnapSettings GetSnapSettings() const;

	// Drops entries whose socket node is gone, then adds the node unless it is registered.
	void RegisterSocket(AVornicSocketNode* Node);
	void UnregisterSocket(AVornicSocketNode* Node);
	TArray<AVornicSocketNode*> GetRegisteredSockets() const;

	// Records that Actor holds the socket until now + Duration + 2 seconds (dropping expired
	// glides and those whose socket node is gone first).
	void ReserveSocket(AVornicSocketNode* Node, const AActor* Actor, float Duration);
	// Every glide of that socket by that actor ends at the earlier of its own end and now + 0.5 s.
	void ReleaseGlide(AVornicSocketNode* Node, const AActor* Actor);
	// The end time of the actor's glide onto the socket; none when it holds none.
	TOptional<double> GetReservationEnd(const AVornicSocketNode* Node, const AActor* Actor) const;

	// Whether a part other than the ignored actors holds the socket: a live glide onto it, or a
	// part of another parent whose matching socket sits within 1 cm facing it within MaxAngle.
	bool IsSocketTaken(const FSnapSocket& Socket, const TSet<const AActor*>& IgnoredActors) const;

	// The socket node behind a socket the snapping library found on a scene node's mesh component.
	static AVornicSocketNode* ResolveSocketNodeFromInternalSnapSocket(const FSnapSocket& Socket);

	struct FGlide
	{
		TWeakObjectPtr<AVornicSocketNode> Socket;
		// Compared by address only.
		const AActor* Actor = nullptr;
		double ExpireTime = 0.0;
	};

private:
	FSnapSettings SnapSettings;
	// Guards the settings, RegisteredSockets and Glides (the filter may be asked from any thread).
	mutable FCriticalSection SocketsLock;
	TArray<TWeakObjectPtr<AVornicSocketNode>> RegisteredSockets;
	TArray<FGlide> Glides;
};
