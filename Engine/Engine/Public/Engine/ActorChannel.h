// The channel that carries one actor to one connection, as the actor sees it while it writes its
// sub-objects (ReplicateSubobjects).
#pragma once

#include "CoreMinimal.h"

class AActor;
class UNetConnection;
class UObject;

// The bunch being written; its contents belong to the net driver.
class FOutBunch;

struct FReplicationFlags
{
	// The connection owns the actor.
	uint32 bNetOwner : 1;
	// First update of the actor to this connection.
	uint32 bNetInitial : 1;
	// The actor is a simulated proxy on that connection.
	uint32 bNetSimulated : 1;
	uint32 bRepPhysics : 1;
	uint32 bReplay : 1;
	uint32 bIgnoreRPCs : 1;

	FReplicationFlags() : bNetOwner(0), bNetInitial(0), bNetSimulated(0), bRepPhysics(0), bReplay(0), bIgnoreRPCs(0) {}
};

class ENGINE_API UActorChannel
{
public:
	virtual ~UActorChannel() = default;

	AActor* Actor = nullptr;
	UNetConnection* Connection = nullptr;

	AActor* GetActor() const { return Actor; }
	UNetConnection* GetConnection() const { return Connection; }
	// Writes Obj (created on the other side when new) with its replicated properties; true when
	// anything was written.
	virtual bool ReplicateSubobject(UObject* Obj, FOutBunch& Bunch, const FReplicationFlags& RepFlags) = 0;

	template <typename T>
	bool ReplicateSubobjectList(TArray<T*>& ObjectList, FOutBunch& Bunch, const FReplicationFlags& RepFlags)
	{
		bool bWroteSomething = false;
		for (T* Obj : ObjectList)
		{
			if (Obj != nullptr)
			{
				bWroteSomething |= ReplicateSubobject(Obj, Bunch, RepFlags);
			}
		}
		return bWroteSomething;
	}
};
