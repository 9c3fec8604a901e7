// What the replicating server's flush sends: actors and their sub-objects to each joined connection,
// the states every connection shares, dormancy and the catch-up of those who joined late.
#include "NetDriverAccess.h"

using namespace UE::Net::Private;

namespace UE::Net::Private
{
	bool FGameActorChannel::ReplicateSubobject(UObject* Obj, FOutBunch& Bunch, const FReplicationFlags& RepFlags)
	{
		if (!IsValid(Obj) || State == nullptr || Actor == nullptr || !Obj->IsIn(Actor))
		{
			return false;
		}
		const uint32 Guid = State->AssignGuid(Obj);
		if (WrittenThisUpdate.Contains(Guid))
		{
			return false;
		}
		WrittenThisUpdate.Add(Guid);
		const bool bNew = !KnownSubobjects.Contains(Guid);
		FNetWriter Entry;
		Entry.WriteU32(Guid);
		Entry.WriteBool(bNew);
		if (bNew)
		{
			Entry.WriteString(Obj->GetClass()->GetPathName());
			Entry.WriteString(Obj->GetName());
			State->WriteObject(Entry, Obj->GetOuter());
			KnownSubobjects.Add(Guid, Obj);
		}
		FObjectRepState& RepState = SubStates.FindOrAdd(Guid);
		const bool bAutonomous = bOwnerConnection && Actor->GetRemoteRole() == ROLE_AutonomousProxy;
		const int32 Count = State->WriteProperties(Entry, Guid, Obj, RepState, RepFlags.bNetOwner != 0, bAutonomous);
		if (!bNew && Count == 0)
		{
			return false;
		}
		Bunch.Subobjects.Append(Entry.GetBytes());
		++Bunch.NumSubobjects;
		return true;
	}
}

// Outgoing --------------------------------------------------------------------------------------

namespace UE::Net::Private
{
	// Notes the sub-objects an actor names while it would write them; nothing is written. A
	// sub-object gets its identity only when it is first sent (0 until then): handing one out here
	// would make references to it travel by identity before the client can resolve them.
	class FSubobjectRecorder final : public UActorChannel
	{
	public:
		FNetDriverState* State = nullptr;
		TArray<uint32>* Named = nullptr;

		bool ReplicateSubobject(UObject* Obj, FOutBunch& Bunch, const FReplicationFlags& RepFlags) override
		{
			(void)Bunch;
			(void)RepFlags;
			if (IsValid(Obj) && Actor != nullptr && Obj->IsIn(Actor))
			{
				Named->AddUnique(State->FindGuid(Obj));
			}
			return false;
		}
	};
}

FSharedActorState& FDriverAccess::SharedActorOf(FNetDriverState& S, uint32 Guid, AActor* Actor)
{
	TUniquePtr<FSharedActorState>& Slot = S.SharedActors.FindOrAdd(Guid);
	if (!Slot)
	{
		Slot = MakeUnique<FSharedActorState>();
	}
	FSharedActorState& Shared = *Slot;
	if (Shared.Flush == S.FlushSerial)
	{
		return Shared;
	}
	Shared.Flush = S.FlushSerial;
	Shared.NetConnection = Actor->GetNetConnection();
	Shared.bAutonomousProxy = Actor->GetRemoteRole() == ROLE_AutonomousProxy;
	const UPrimitiveComponent* RootBody = Cast<UPrimitiveComponent>(Actor->GetRootComponent());
	Shared.bSimulatesPhysics = RootBody != nullptr && RootBody->IsSimulatingPhysics();
	FNetWriter& Bytes = S.Scratch;
	Bytes.GetBytes().Reset();
	if (Actor->IsReplicatingMovement())
	{
		WriteVector(Bytes, Actor->GetActorLocation());
		WriteRotator(Bytes, Actor->GetActorRotation());
	}
	if (!Bytes.Holds(Shared.Movement))
	{
		Shared.Movement = Bytes.GetBytes();
		++Shared.MovementRevision;
	}
	Bytes.GetBytes().Reset();
	Shared.bAttached = false;
	if (USceneComponent* Root = Actor->GetRootComponent())
	{
		USceneComponent* Parent = Root->GetAttachParent();
		Shared.bAttached = Parent != nullptr;
		S.WriteObject(Bytes, Parent ? Parent->GetOwner() : nullptr);
		S.WriteObject(Bytes, Parent);
		Bytes.WriteString(Parent ? Root->GetAttachSocketName().ToString() : FString());
		WriteVector(Bytes, Root->GetRelativeLocation());
		WriteRotator(Bytes, Root->GetRelativeRotation());
		WriteVector(Bytes, Root->GetRelativeScale3D());
	}
	if (!Bytes.Holds(Shared.Attachment))
	{
		Shared.Attachment = Bytes.GetBytes();
		++Shared.AttachmentRevision;
	}
	return Shared;
}

const FActorVariant& FDriverAccess::VariantOf(FNetDriverState& S, FSharedActorState& Shared, uint32 Guid, AActor* Actor, bool bOwner, bool bAutonomous)
{
	FActorVariant& Variant = Shared.Variants[(bOwner ? 1 : 0) | (bAutonomous ? 2 : 0)];
	if (Variant.Flush == S.FlushSerial)
	{
		return Variant;
	}
	Variant.Flush = S.FlushSerial;
	Variant.Subobjects.Reset();
	FSubobjectRecorder Recorder;
	Recorder.State = &S;
	Recorder.Named = &Variant.Subobjects;
	Recorder.Actor = Actor;
	FOutBunch Bunch;
	FReplicationFlags Flags;
	Flags.bNetOwner = bOwner ? 1 : 0;
	Flags.bNetSimulated = bAutonomous ? 0 : 1;
	Actor->ReplicateSubobjects(&Recorder, &Bunch, &Flags);
	// Everything the kind of connection gets, as revisions: a new revision when any of them moved.
	const bool bMovementGoes = !bAutonomous || Shared.bSimulatesPhysics;
	TArray<uint32>& Parts = S.PartsScratch;
	Parts.Reset();
	Parts.Append({S.SharedStateOf(Guid, Actor).Revision, bMovementGoes ? Shared.MovementRevision : 0u, Shared.AttachmentRevision, Shared.bAttached ? 1u : 0u});
	for (uint32 SubGuid : Variant.Subobjects)
	{
		UObject* Sub = S.FindByGuid(SubGuid);
		const UActorComponent* Component = Cast<UActorComponent>(Sub);
		Parts.Append({SubGuid, Sub ? S.SharedStateOf(SubGuid, Sub).Revision : 0u, Component && Component->IsBeingDestroyed() ? 1u : 0u});
	}
	if (Parts.Num() != Variant.Parts.Num() || std::memcmp(Parts.GetData(), Variant.Parts.GetData(), size_t(Parts.Num()) * sizeof(uint32)) != 0)
	{
		Variant.Parts = Parts;
		++Variant.Key;
	}
	return Variant;
}

bool FDriverAccess::IsHeldByAll(FNetDriverState& S, FSharedActorState& Shared, uint32 Guid, AActor* Actor, const TArray<UGameNetConnection*>& Joined)
{
	if (Shared.SeenEpoch != S.JoinedEpoch || Shared.SeenBy.Num() < Joined.Num())
	{
		return false;
	}
	for (int32 Slot = 0; Slot < Joined.Num(); ++Slot)
	{
		const FSharedActorState::FSeenBy& Seen = Shared.SeenBy[Slot];
		const bool bOwner = Shared.NetConnection == Joined[Slot];
		const bool bAutonomous = bOwner && Shared.bAutonomousProxy;
		if (!Seen.bUpToDate || Seen.Conditions != uint8((bOwner ? 1 : 0) | (bAutonomous ? 2 : 0)) ||
			Seen.Key != VariantOf(S, Shared, Guid, Actor, bOwner, bAutonomous).Key)
		{
			return false;
		}
	}
	return true;
}

void FDriverAccess::PutChannelsToSleep(FNetDriverState& S, uint32 Guid, const FSharedActorState& Shared, const TArray<UGameNetConnection*>& Joined)
{
	TUniquePtr<FNetDriverState::FDormantChannels>& Slot = S.DormantChannels.FindOrAdd(Guid);
	if (!Slot)
	{
		Slot = MakeUnique<FNetDriverState::FDormantChannels>();
	}
	FNetDriverState::FDormantChannels& Dormant = *Slot;
	// A holder that is no joined connection any more holds nothing.
	Dormant.Holders.RemoveAll([&Joined](const TWeakObjectPtr<UGameNetConnection>& Holder) { return !Joined.Contains(Holder.Get()); });
	for (UGameNetConnection* Connection : Joined)
	{
		TUniquePtr<FGameActorChannel> Channel;
		if (Shared.NetConnection == Connection || !Connection->NetState->Channels.RemoveAndCopyValue(Guid, Channel))
		{
			continue;
		}
		// Every connection holds the actor as it is now: the channel last taken stands for all.
		Dormant.Held = MoveTemp(Channel);
		Dormant.Holders.Add(Connection);
	}
	if (!Dormant.Held || Dormant.Holders.IsEmpty())
	{
		S.DormantChannels.Remove(Guid);
	}
}

void FDriverAccess::StartCatchUp(FNetDriverState& S, UGameNetConnection* Connection, const TArray<AActor*>& WorldActors)
{
	// The actors the flush does not look at are the sleeping ones: the world's order is the order
	// they came in.
	FNetConnectionState& State = *Connection->NetState;
	State.CatchUp.Reset();
	State.CatchUpHead = 0;
	for (AActor* Actor : WorldActors)
	{
		if (IsValid(Actor) && Actor->GetIsReplicated() && !S.NetworkActors.Contains(Actor))
		{
			State.CatchUp.Add(Actor);
		}
	}
}

void FDriverAccess::SendCatchUps(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Joined)
{
	TArray<UGameNetConnection*> Catching;
	for (UGameNetConnection* Connection : Joined)
	{
		if (Connection->NetState->CatchUpHead < Connection->NetState->CatchUp.Num())
		{
			Catching.Add(Connection);
		}
	}
	if (Catching.IsEmpty())
	{
		return;
	}
	const int64 Budget = Driver->GetLimits().MaxCatchUpBytesPerTick;
	const int64 Share = Budget > 0 ? FMath::Max<int64>(1, Budget / Catching.Num()) : MAX_int64;
	for (UGameNetConnection* Connection : Catching)
	{
		FNetConnectionState& State = *Connection->NetState;
		// A peer that has not taken its last share yet gets no more until it has.
		if (Connection->Link && Connection->Link->GetQueuedSendBytes() > Share)
		{
			continue;
		}
		const int64 Start = State.SentBytes;
		while (State.CatchUpHead < State.CatchUp.Num() && State.SentBytes - Start < Share && !State.bClosing)
		{
			AActor* Actor = State.CatchUp[State.CatchUpHead++].Get();
			// One that went, or was woken since (the flush looks at it for every connection), is not
			// this list's.
			if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || !Actor->GetIsReplicated() || !Actor->HasAuthority() || Actor->bNetTemporary ||
				S.NetworkActors.Contains(Actor))
			{
				continue;
			}
			if (!Actor->IsNetRelevantFor(Connection->PlayerController, Connection->ViewTarget, FVector::ZeroVector))
			{
				// Not for this connection now: the flush looks at it as at any awake actor.
				S.NetworkActors.Add(Actor);
				continue;
			}
			const uint32 Guid = S.AssignGuid(Actor);
			ReplicateActor(Driver, S, Connection, Actor, Guid);
			ShareSleepingChannel(S, Guid, Connection);
		}
		if (State.CatchUpHead >= State.CatchUp.Num())
		{
			State.CatchUp.Empty();
			State.CatchUpHead = 0;
		}
	}
}

void FDriverAccess::ShareSleepingChannel(FNetDriverState& S, uint32 Guid, UGameNetConnection* Connection)
{
	const TUniquePtr<FSharedActorState>* Shared = S.SharedActors.Find(Guid);
	TUniquePtr<FGameActorChannel>* Own = Connection->NetState->Channels.Find(Guid);
	// The owner's connection keeps a channel of its own, as when the actor went to sleep.
	if (Shared == nullptr || !*Shared || (*Shared)->NetConnection == Connection || Own == nullptr || !*Own || !(*Own)->bKnowsOnlyNamedSubobjects)
	{
		return;
	}
	TUniquePtr<FNetDriverState::FDormantChannels>& Slot = S.DormantChannels.FindOrAdd(Guid);
	if (!Slot)
	{
		Slot = MakeUnique<FNetDriverState::FDormantChannels>();
	}
	FNetDriverState::FDormantChannels& Dormant = *Slot;
	if (Dormant.Held && (Dormant.Held->SeenKey != (*Own)->SeenKey || Dormant.Held->SeenConditions != (*Own)->SeenConditions))
	{
		// What is kept holds the actor as it was when it slept; this connection saw it as it is now.
		return;
	}
	if (!Dormant.Held)
	{
		Dormant.Held = MoveTemp(*Own);
	}
	Connection->NetState->Channels.Remove(Guid);
	// Connections that went since the last one joined hold nothing: each newcomer clears them, so
	// that what is kept of an actor's holders stays within twice the connections there are.
	Dormant.Holders.RemoveAll([](const TWeakObjectPtr<UGameNetConnection>& Holder) { return !Holder.IsValid(); });
	Dormant.Holders.Add(Connection);
}

const FGameActorChannel* FDriverAccess::PeekChannel(const FNetDriverState& S, const UGameNetConnection* Connection, uint32 Guid)
{
	if (const TUniquePtr<FGameActorChannel>* Found = Connection->NetState->Channels.Find(Guid))
	{
		return Found->Get();
	}
	const TUniquePtr<FNetDriverState::FDormantChannels>* Dormant = S.DormantChannels.Find(Guid);
	return Dormant != nullptr && S.HoldsDormant(Connection, Guid) ? (*Dormant)->Held.Get() : nullptr;
}

FGameActorChannel* FDriverAccess::FindChannel(FNetDriverState& S, UGameNetConnection* Connection, uint32 Guid)
{
	if (TUniquePtr<FGameActorChannel>* Found = Connection->NetState->Channels.Find(Guid))
	{
		return Found->Get();
	}
	TUniquePtr<FNetDriverState::FDormantChannels>* Slot = S.DormantChannels.Find(Guid);
	if (Slot == nullptr || (*Slot)->Holders.RemoveAll([Connection](const TWeakObjectPtr<UGameNetConnection>& Holder) { return Holder.Get() == Connection; }) == 0)
	{
		return nullptr;
	}
	// The last holder takes what is kept; the others get a copy.
	FNetDriverState::FDormantChannels& Dormant = **Slot;
	TUniquePtr<FGameActorChannel> Channel = Dormant.Holders.IsEmpty() ? MoveTemp(Dormant.Held) : MakeUnique<FGameActorChannel>(*Dormant.Held);
	if (!Dormant.Held)
	{
		S.DormantChannels.Remove(Guid);
	}
	Channel->Connection = Connection;
	return Connection->NetState->Channels.Add(Guid, MoveTemp(Channel)).Get();
}

void FDriverAccess::ReplicateActor(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, AActor* Actor, uint32 Guid,
	FSharedActorState* SharedState, int32 Slot)
{
	FSharedActorState& Shared = SharedState != nullptr ? *SharedState : SharedActorOf(S, Guid, Actor);
	const bool bOwner = Shared.NetConnection == Connection;
	const bool bAutonomous = bOwner && Shared.bAutonomousProxy;
	const uint8 Conditions = uint8((bOwner ? 1 : 0) | (bAutonomous ? 2 : 0));
	const FActorVariant& Variant = VariantOf(S, Shared, Guid, Actor, bOwner, bAutonomous);
	// Nothing has changed for this connection since its last full update: nothing to write.
	FSharedActorState::FSeenBy* Seen = nullptr;
	if (Slot != INDEX_NONE)
	{
		if (Shared.SeenEpoch != S.JoinedEpoch)
		{
			Shared.SeenEpoch = S.JoinedEpoch;
			Shared.SeenBy.Reset();
		}
		if (Shared.SeenBy.Num() <= Slot)
		{
			Shared.SeenBy.SetNum(Slot + 1);
		}
		Seen = &Shared.SeenBy[Slot];
		if (Seen->bUpToDate && Seen->Conditions == Conditions && Seen->Key == Variant.Key)
		{
			return;
		}
	}
	// What the connection holds (its channel, or the one kept for all while the actor sleeps) saw
	// this key: nothing would be written.
	if (const FGameActorChannel* Known = PeekChannel(S, Connection, Guid);
		Known != nullptr && Known->bOpened && Known->bKnowsOnlyNamedSubobjects && Known->SeenConditions == Conditions && Known->SeenKey == Variant.Key)
	{
		if (Seen != nullptr)
		{
			Seen->Key = Variant.Key;
			Seen->Conditions = Conditions;
			Seen->bUpToDate = true;
		}
		return;
	}
	// The parent an actor is attached to reaches the client first, so the attachment resolves.
	static int32 Depth = 0;
	USceneComponent* Root = Actor->GetRootComponent();
	AActor* AttachParent = Root && Root->GetAttachParent() ? Root->GetAttachParent()->GetOwner() : nullptr;
	if (AttachParent != nullptr && AttachParent != Actor && Depth < 16 && AttachParent->GetIsReplicated() && AttachParent->HasFinishedSpawning() &&
		!Connection->NetState->Channels.Contains(S.FindGuid(AttachParent)) && !S.HoldsDormant(Connection, S.FindGuid(AttachParent)))
	{
		++Depth;
		ReplicateActor(Driver, S, Connection, AttachParent, S.AssignGuid(AttachParent));
		--Depth;
	}
	FGameActorChannel* Found = FindChannel(S, Connection, Guid);
	if (Found == nullptr)
	{
		TUniquePtr<FGameActorChannel>& ChannelPtr = Connection->NetState->Channels.Add(Guid, MakeUnique<FGameActorChannel>());
		ChannelPtr->State = &S;
		ChannelPtr->ActorGuid = Guid;
		ChannelPtr->Actor = Actor;
		ChannelPtr->Connection = Connection;
		Found = ChannelPtr.Get();
	}
	FGameActorChannel& Channel = *Found;
	Channel.bOwnerConnection = bOwner;

	FNetWriter Out;
	const bool bOpening = !Channel.bOpened;
	if (bOpening)
	{
		Out.WriteU8(static_cast<uint8>(EMsg::ActorOpen));
		Out.WriteU32(Guid);
		Out.WriteString(Actor->GetClass()->GetPathName());
		// Actors of the map exist on the client already and are found by their path.
		const bool bStable = Actor->IsNetStartupActor() || Actor->IsNameStableForNetworking();
		Out.WriteString(bStable && Driver->GetWorld() ? Actor->GetPathName(Driver->GetWorld()) : FString());
		Out.WriteU8(static_cast<uint8>(bAutonomous ? ROLE_AutonomousProxy : ROLE_SimulatedProxy));
		const FTransform Transform = Actor->GetActorTransform();
		WriteVector(Out, Transform.GetLocation());
		WriteRotator(Out, Transform.Rotator());
		WriteVector(Out, Transform.GetScale3D());
	}
	else
	{
		Out.WriteU8(static_cast<uint8>(EMsg::ActorUpdate));
		Out.WriteU32(Guid);
	}

	uint8 Flags = 0;
	// An autonomous proxy moves itself: its movement goes to the other connections, and to its
	// own only while its body simulates physics.
	const bool bMovementToThisConnection = !bAutonomous || Shared.bSimulatesPhysics;
	if (Actor->IsReplicatingMovement() && bMovementToThisConnection && Shared.Movement != Channel.LastMovement)
	{
		Channel.LastMovement = Shared.Movement;
		Flags |= BodyHasMovement;
	}
	if ((Shared.bAttached || Channel.LastAttachment.Num() > 0) && Shared.Attachment != Channel.LastAttachment)
	{
		Channel.LastAttachment = Shared.Attachment;
		Flags |= BodyHasAttachment;
	}
	const uint8 Role = static_cast<uint8>(bAutonomous ? ROLE_AutonomousProxy : ROLE_SimulatedProxy);
	if (!bOpening && Role != Channel.LastRole)
	{
		Flags |= BodyHasRole;
	}
	Channel.LastRole = Role;
	Out.WriteU8(Flags);
	if (Flags & BodyHasRole)
	{
		Out.WriteU8(Role);
	}
	if (Flags & BodyHasMovement)
	{
		Out.Append(Shared.Movement);
	}
	if (Flags & BodyHasAttachment)
	{
		Out.Append(Shared.Attachment);
	}

	// Sub-objects first, so that the actor's references to them resolve on arrival.
	FOutBunch Bunch;
	FReplicationFlags RepFlags;
	RepFlags.bNetOwner = bOwner ? 1 : 0;
	RepFlags.bNetInitial = bOpening ? 1 : 0;
	RepFlags.bNetSimulated = bAutonomous ? 0 : 1;
	Channel.WrittenThisUpdate.Reset();
	Actor->ReplicateSubobjects(&Channel, &Bunch, &RepFlags);
	Out.WriteU32(static_cast<uint32>(Bunch.NumSubobjects));
	Out.Append(Bunch.Subobjects.GetBytes());
	const int32 NumProps = S.WriteProperties(Out, Guid, Actor, Channel.ActorState, bOwner, bAutonomous);

	TArray<uint32> Gone;
	for (auto It = Channel.KnownSubobjects.CreateIterator(); It; ++It)
	{
		UObject* Sub = It.Value().Get();
		if (!IsValid(Sub) || (Cast<UActorComponent>(Sub) != nullptr && Cast<UActorComponent>(Sub)->IsBeingDestroyed()))
		{
			Gone.Add(It.Key());
			It.RemoveCurrent();
		}
	}
	for (uint32 SubGuid : Gone)
	{
		Channel.SubStates.Remove(SubGuid);
		S.UnregisterGuid(SubGuid);
	}
	Out.WriteU32(static_cast<uint32>(Gone.Num()));
	for (uint32 SubGuid : Gone)
	{
		Out.WriteU32(SubGuid);
	}
	Channel.bOpened = true;
	Channel.SeenKey = Variant.Key;
	Channel.SeenConditions = Conditions;
	Channel.bKnowsOnlyNamedSubobjects = true;
	for (const TPair<uint32, TWeakObjectPtr<UObject>>& Known : Channel.KnownSubobjects)
	{
		Channel.bKnowsOnlyNamedSubobjects &= Variant.Subobjects.Contains(Known.Key);
	}
	if (Seen != nullptr)
	{
		// The attached parent's update above may have grown the table.
		Seen = &Shared.SeenBy[Slot];
		Seen->Key = Variant.Key;
		Seen->Conditions = Conditions;
		Seen->bUpToDate = Channel.bKnowsOnlyNamedSubobjects;
	}
	if (bOpening || Flags != 0 || NumProps > 0 || Bunch.NumSubobjects > 0 || Gone.Num() > 0)
	{
		SendMessage(Connection, Out);
	}
}

void UGameNetDriver::TickFlush(float DeltaTime)
{
	(void)DeltaTime;
	if (DriverState == nullptr)
	{
		return;
	}
	UWorld* W = GetWorld();
	if (IsServer() && W != nullptr)
	{
		TArray<UGameNetConnection*> Joined;
		for (UNetConnection* Base : ClientConnections)
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
			if (Connection != nullptr && Connection->NetState->bJoined && !Connection->NetState->bClosing)
			{
				Joined.Add(Connection);
			}
		}
		// The actors that replicate, with their identities, once a flush; what they hold is
		// brought up to date once too, the first time a connection asks.
		FNetDriverState& S = *DriverState;
		++S.FlushSerial;
		struct FReplicated
		{
			AActor* Actor;
			uint32 Guid;
			FSharedActorState* Shared;
		};
		TArray<FReplicated> Replicated;
		if (Joined != S.LastJoined)
		{
			S.LastJoined = Joined;
			++S.JoinedEpoch;
		}
		// The holes of the actors that went close whether or not anyone is joined (and again below,
		// after a rebuild that leaves out the sleeping ones).
		S.NetworkActors.Compact();
		if (Joined.Num() > 0)
		{
			// A connection that joined since the last flush gets the dormant actors too, a share of
			// them a tick; with no share set, all at once, every actor of the world looked at once
			// more. In a world the flush has not looked at yet (a scene loaded with its drawings
			// before anyone joined) every joined connection is such a newcomer.
			const bool bCatchUp = Limits.MaxCatchUpBytesPerTick > 0;
			TArray<UGameNetConnection*> Newcomers;
			for (UGameNetConnection* Connection : Joined)
			{
				if (!Connection->NetState->bShownDormantActors || S.NetworkActors.IsStale())
				{
					Newcomers.Add(Connection);
				}
				Connection->NetState->bShownDormantActors = true;
			}
			if (S.NetworkActors.IsStale() || (Newcomers.Num() > 0 && !bCatchUp))
			{
				S.NetworkActors.Rebuild(W->GetActors());
				for (AActor* Actor : W->GetActors())
				{
					if (bCatchUp && IsValid(Actor) && Actor->GetIsReplicated() && Actor->IsNetDormant() && !Actor->IsNetForceUpdatePending())
					{
						S.NetworkActors.Remove(Actor);
					}
				}
			}
			for (UGameNetConnection* Connection : Newcomers)
			{
				FDriverAccess::StartCatchUp(S, Connection, W->GetActors());
			}
			S.NetworkActors.Compact();
			// An actor is looked at no more often than its update frequency asks, unless it asks
			// for an update or the joined connections changed since its last look (a new member
			// gets everything at once). Real time, so that a paused world still replicates.
			const double Now = W->GetRealTimeSeconds();
			for (int32 Index = 0; Index < S.NetworkActors.Num(); ++Index)
			{
				AActor* Actor = S.NetworkActors.Get(Index);
				if (!IsValid(Actor) || !Actor->GetIsReplicated() || !Actor->HasAuthority() || Actor->IsActorBeingDestroyed() || !Actor->HasFinishedSpawning() ||
					Actor->bNetTemporary)
				{
					continue;
				}
				const uint32 Guid = S.AssignGuid(Actor);
				if (const TUniquePtr<FSharedActorState>* Known = S.SharedActors.Find(Guid);
					Known != nullptr && *Known && (*Known)->LookedEpoch == S.JoinedEpoch && Now < (*Known)->NextLookTime && !Actor->IsNetForceUpdatePending())
				{
					continue;
				}
				Replicated.Add(FReplicated{Actor, Guid, nullptr});
			}
			for (FReplicated& Entry : Replicated)
			{
				FSharedActorState& Shared = FDriverAccess::SharedActorOf(S, Entry.Guid, Entry.Actor);
				const float Frequency = Entry.Actor->GetNetUpdateFrequency();
				Shared.NextLookTime = Frequency > 0.f ? Now + 1.0 / double(Frequency) : Now;
				Shared.LookedEpoch = S.JoinedEpoch;
				Entry.Actor->ClearNetForceUpdate();
				Entry.Shared = &Shared;
			}
		}
		for (const FReplicated& Entry : Replicated)
		{
			FSharedActorState& Shared = *Entry.Shared;
			if (Shared.SeenEpoch != S.JoinedEpoch)
			{
				Shared.SeenEpoch = S.JoinedEpoch;
				Shared.SeenBy.Reset();
			}
			Shared.SeenBy.Reserve(Joined.Num());
			Shared.SeenBy.SetNum(Joined.Num());
			// The keys of what the owner and every other connection get (each made on first need).
			const FActorVariant* Variants[2] = {nullptr, nullptr};
			for (int32 Slot = 0; Slot < Joined.Num(); ++Slot)
			{
				UGameNetConnection* Connection = Joined[Slot];
				// A connection up to date with the actor as it is costs this comparison alone: nothing
				// would go to it, whether the actor is relevant to it or not.
				const FSharedActorState::FSeenBy& Seen = Shared.SeenBy[Slot];
				if (Seen.bUpToDate)
				{
					const bool bOwner = Shared.NetConnection == Connection;
					const bool bAutonomous = bOwner && Shared.bAutonomousProxy;
					const FActorVariant*& Variant = Variants[bOwner ? 1 : 0];
					if (Variant == nullptr)
					{
						Variant = &FDriverAccess::VariantOf(S, Shared, Entry.Guid, Entry.Actor, bOwner, bAutonomous);
					}
					if (Seen.Conditions == uint8((bOwner ? 1 : 0) | (bAutonomous ? 2 : 0)) && Seen.Key == Variant->Key)
					{
						continue;
					}
				}
				if (!Entry.Actor->IsNetRelevantFor(Connection->PlayerController, Connection->ViewTarget, FVector::ZeroVector))
				{
					continue;
				}
				FDriverAccess::ReplicateActor(this, S, Connection, Entry.Actor, Entry.Guid, Entry.Shared, Slot);
			}
			// A dormant actor that every joined connection holds as it is now is looked at no more
			// until it is woken.
			if (Entry.Actor->IsNetDormant() && !Entry.Actor->IsNetForceUpdatePending() && FDriverAccess::IsHeldByAll(S, Shared, Entry.Guid, Entry.Actor, Joined))
			{
				S.NetworkActors.Remove(Entry.Actor);
				FDriverAccess::PutChannelsToSleep(S, Entry.Guid, Shared, Joined);
			}
		}
		FDriverAccess::SendCatchUps(this, S, Joined);
	}
	for (UNetConnection* Base : ClientConnections)
	{
		if (UGameNetConnection* Connection = Cast<UGameNetConnection>(Base); Connection != nullptr && Connection->Link)
		{
			Connection->Link->Flush();
		}
	}
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection); Server != nullptr && Server->Link)
	{
		Server->Link->Flush();
	}
}

void UGameNetDriver::FlushActorDormancy(AActor* Actor)
{
	if (DriverState == nullptr || Actor == nullptr || !IsServer())
	{
		return;
	}
	FNetDriverState& S = *DriverState;
	S.NetworkActors.Add(Actor);
	if (const TUniquePtr<FSharedActorState>* Known = S.SharedActors.Find(S.FindGuid(Actor)); Known != nullptr && *Known)
	{
		(*Known)->NextLookTime = 0.0;
	}
}
