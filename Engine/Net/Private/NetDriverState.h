// What the replicating driver keeps, shared by the files that make it up (GameNetDriver*.cpp): the
// replication layouts and the states they share between connections, each connection's state, and
// the driver's own (identities, values waiting for their objects, what a peer's values hold, the
// admission door, dormancy). Private to the driver.
#pragma once

#include "GameNetDriver.h"

#include "AdmissionDoor.h"

#include "Components/ActorComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/ActorChannel.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Net/UnrealNetwork.h"
#include "NetGuidMap.h"
#include "NetLog.h"
#include "NetMessages.h"
#include "NetSerialization.h"
#include "NetworkActorList.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"
#include "UObject/WeakObjectPtr.h"

#include <algorithm>
#include <cstring>


// The bunch an actor's update is written into; sub-objects add their entries to it.
class FOutBunch
{
public:
	UE::Net::Private::FNetWriter Subobjects;
	int32 NumSubobjects = 0;
};

namespace UE::Net::Private
{
	constexpr uint8 BodyHasMovement = 0x1;
	constexpr uint8 BodyHasAttachment = 0x2;
	constexpr uint8 BodyHasRole = 0x4;
	struct FRepEntry
	{
		FProperty* Property = nullptr;
		ELifetimeCondition Condition = COND_None;
		ELifetimeRepNotifyCondition Notify = REPNOTIFY_OnChanged;
	};

	struct FRepLayout
	{
		TArray<FRepEntry> Entries;
	};

	// What one connection was sent of one object: the revision of each entry it holds (delta
	// structs: the items' keys it holds, as bytes) and the object's revision and conditions at its
	// last full look.
	struct FObjectRepState
	{
		TArray<uint32> SentRevisions;
		TArray<TArray<uint8>> DeltaSent;
		uint32 SeenRevision = 0;
		uint8 SeenConditions = 0;
		bool bInitialSent = false;
	};

	// An object's replicated state as the current flush found it, shared by every connection: each
	// entry's bytes (a delta struct: the items' keys a probe last saw) with a revision that moves when
	// they change, and the object's revision, which moves with any of them and with the custom
	// conditions PreReplication switches. Connections compare revisions, not values.
	struct FSharedRepState
	{
		uint64 Flush = 0;
		const FRepLayout* Layout = nullptr;
		// Every entry's serialized value, one after another in one block (so that an unchanged
		// object is compared in a few cache lines), entry Index ending at ValueEnds[Index]; a delta
		// struct's entry holds nothing.
		TArray<uint8> Values;
		TArray<int32> ValueEnds;
		TArray<TMap<int32, int32>> DeltaProbes;
		TArray<uint32> Revisions;
		TArray<bool> CustomActive;
		FRepChangedPropertyTracker Tracker;
		uint32 Revision = 1;
	};

	// An actor as every connection of one kind (owner or not, autonomous or not) would get it this
	// flush: the sub-objects it names for them and a key of everything that goes (properties,
	// movement, attachment, sub-objects). A connection whose last full update saw the same key has
	// nothing new to get.
	struct FActorVariant
	{
		uint64 Flush = 0;
		uint64 Key = 1;
		TArray<uint32> Subobjects;
		// The revisions the key stands for: the actor's, its movement's and attachment's, and each
		// named sub-object's.
		TArray<uint32> Parts;
	};
	struct FSharedActorState
	{
		uint64 Flush = 0;
		TArray<uint8> Movement;
		uint32 MovementRevision = 1;
		TArray<uint8> Attachment;
		uint32 AttachmentRevision = 1;
		bool bAttached = false;
		bool bSimulatesPhysics = false;
		// The connection that owns the actor and whether it is an autonomous proxy there.
		const UNetConnection* NetConnection = nullptr;
		bool bAutonomousProxy = false;
		FActorVariant Variants[4];
		// What each joined connection (by its place among them) was up to date with at its last full
		// update; valid for the joined connections of one epoch.
		struct FSeenBy
		{
			uint64 Key = 0;
			uint8 Conditions = 0xFF;
			bool bUpToDate = false;
		};
		TArray<FSeenBy> SeenBy;
		uint64 SeenEpoch = 0;
		// When the flush may next look at the actor, and the joined connections' epoch it last did.
		double NextLookTime = 0.0;
		uint64 LookedEpoch = 0;
	};

	// The wire side of a struct's own delta (fast arrays).
	class FDeltaStream final : public INetDeltaStream
	{
	public:
		FDeltaStream(FNetWriter* InWriter, FNetReader* InReader, INetObjectMap& InMap) : Writer(InWriter), Reader(InReader), Map(InMap) {}

		void WriteInt(int32 Value) override { Writer->WriteU32(static_cast<uint32>(Value)); }
		int32 ReadInt() override { return static_cast<int32>(Reader->ReadU32()); }
		void WriteItem(const UScriptStruct* Struct, const void* Item) override
		{
			for (TFieldIterator<FProperty> It(Struct); It; ++It)
			{
				WriteProperty(*Writer, *It, Item, Map);
			}
		}
		bool ReadItem(const UScriptStruct* Struct, void* Item) override
		{
			for (TFieldIterator<FProperty> It(Struct); It; ++It)
			{
				bool bLate = false;
				if (!ReadProperty(*Reader, *It, Item, Map, bLate))
				{
					return false;
				}
				bUnresolved |= bLate;
			}
			return true;
		}
		int32 RemainingBytes() const override { return Reader != nullptr ? Reader->Remaining() : 0; }
		int32 GetMaxItemsPerDelta() const override { return Reader != nullptr ? Reader->GetLimits().MaxItemsPerDelta : 0; }
		bool IsError() const override { return Reader != nullptr ? Reader->IsError() : false; }
		void SetError() override
		{
			if (Reader != nullptr)
			{
				Reader->SetError();
			}
		}
		bool bUnresolved = false;

	private:
		FNetWriter* Writer;
		FNetReader* Reader;
		INetObjectMap& Map;
	};

	// The struct property of an entry that replicates as its own delta, or null.
	inline const FStructProperty* DeltaStructOf(const FProperty* Property)
	{
		const FStructProperty* Struct = CastField<FStructProperty>(Property);
		return Struct != nullptr && Property->ArrayDim == 1 && Struct->Struct != nullptr && Struct->Struct->Ops != nullptr && Struct->Struct->Ops->NetDeltaSerialize != nullptr
			? Struct
			: nullptr;
	}

	// An object by its full path ("/Package.Object:Inner"), the form of every path a peer sends of an
	// object or class outside a world. A path of another form names nothing: a short name would be
	// looked up by walking every object of the process.
	inline UObject* FindByFullPath(const FString& Path, UClass* Class = nullptr)
	{
		return Path.StartsWith(TEXT("/")) && !Path.Contains(TEXT("'")) ? StaticFindObject(Class, nullptr, *Path) : nullptr;
	}

	// What a connection was last sent of a delta struct, kept as bytes with the other entries.
	inline TMap<int32, int32> DecodeDeltaState(const TArray<uint8>& Bytes)
	{
		TMap<int32, int32> State;
		FNetReader Reader(Bytes);
		while (Reader.Remaining() >= 8)
		{
			const int32 Id = static_cast<int32>(Reader.ReadU32());
			State.Add(Id, static_cast<int32>(Reader.ReadU32()));
		}
		return State;
	}

	inline TArray<uint8> EncodeDeltaState(const TMap<int32, int32>& State)
	{
		FNetWriter Writer;
		for (const TPair<int32, int32>& Pair : State)
		{
			Writer.WriteU32(static_cast<uint32>(Pair.Key));
			Writer.WriteU32(static_cast<uint32>(Pair.Value));
		}
		return Writer.GetBytes();
	}

	// A copy of a property's value, kept to compare with what arrives and to hand to OnRep.
	class FValueCopy
	{
	public:
		FValueCopy(const FProperty* InProperty, const void* Container) : Property(InProperty)
		{
			if (Property->ArrayDim != 1)
			{
				return;
			}
			if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
			{
				bBool = true;
				BoolValue = Bool->GetPropertyValue_InContainer(Container);
				bValid = true;
				return;
			}
			Storage.SetNumZeroed(FMath::Max(Property->ElementSize, 1));
			Property->InitializeValue(Storage.GetData());
			Property->CopySingleValue(Storage.GetData(), Property->ContainerPtrToValuePtr<void>(Container));
			bValid = true;
		}
		~FValueCopy()
		{
			if (bValid && !bBool)
			{
				Property->DestroyValue(Storage.GetData());
			}
		}
		FValueCopy(const FValueCopy&) = delete;
		FValueCopy& operator=(const FValueCopy&) = delete;

		bool IsValid() const { return bValid; }
		bool Identical(const void* Container) const
		{
			if (!bValid)
			{
				return false;
			}
			if (bBool)
			{
				return static_cast<const FBoolProperty*>(Property)->GetPropertyValue_InContainer(Container) == BoolValue;
			}
			return Property->Identical(Storage.GetData(), Property->ContainerPtrToValuePtr<void>(Container));
		}
		// Writes the old value into the first parameter of an OnRep function.
		void CopyToParameter(const FProperty* Param, void* Parms) const
		{
			if (!bValid || Param == nullptr)
			{
				return;
			}
			if (bBool)
			{
				if (const FBoolProperty* BoolParam = CastField<FBoolProperty>(Param))
				{
					BoolParam->SetPropertyValue_InContainer(Parms, BoolValue);
				}
				return;
			}
			if (Param->GetClass() == Property->GetClass() && Param->ElementSize == Property->ElementSize)
			{
				Param->CopySingleValue(Param->ContainerPtrToValuePtr<void>(Parms), Storage.GetData());
			}
		}

	private:
		const FProperty* Property;
		TArray<uint8> Storage;
		bool bValid = false;
		bool bBool = false;
		bool BoolValue = false;
	};

	struct FRepNotify
	{
		TWeakObjectPtr<UObject> Object;
		const FProperty* Property = nullptr;
		TSharedPtr<FValueCopy> OldValue;
	};

	// A value received with references to objects this side does not know yet, kept as its bytes and
	// read again when one of them arrives.
	struct FPendingReference
	{
		TWeakObjectPtr<UObject> Target;
		// The target's address and property as the table of pending values keys them (the target
		// may have gone since).
		const UObject* Key = nullptr;
		const FProperty* Property = nullptr;
		int32 EntryIndex = 0;
		TArray<uint8> Bytes;
		// The identities it waits for, sorted, each once.
		TArray<uint32> MissingGuids;
		// What it takes of the connection's held bytes.
		int64 Cost = 0;
		// One of them arrived: it waits in the queue of values to read again.
		bool bReady = false;
	};

	// One property value of one object, as the tables of pending values and notifications key it.
	struct FValueKey
	{
		const void* Object = nullptr;
		const void* Field = nullptr;
		bool operator==(const FValueKey& Other) const { return Object == Other.Object && Field == Other.Field; }
		friend uint32 GetTypeHash(const FValueKey& Key) { return HashCombineFast(PointerHash(Key.Object), PointerHash(Key.Field)); }
	};

	// What the values a connection's peer sent hold in one object, entry by entry.
	struct FHeldValues
	{
		TWeakObjectPtr<UObject> Object;
		TArray<int64> Entries;
		int64 Total = 0;
	};

	class FGameActorChannel final : public UActorChannel
	{
	public:
		FNetDriverState* State = nullptr;
		uint32 ActorGuid = 0;
		bool bOpened = false;
		FObjectRepState ActorState;
		TMap<uint32, FObjectRepState> SubStates;
		TMap<uint32, TWeakObjectPtr<UObject>> KnownSubobjects;
		TArray<uint8> LastMovement;
		TArray<uint8> LastAttachment;
		uint8 LastRole = 0;
		// The actor's key for this connection's kind at its last full update, and whether every
		// sub-object the connection knows was among those named then (else each update looks again
		// for the ones that went).
		uint64 SeenKey = 0;
		uint8 SeenConditions = 0xFF;
		bool bKnowsOnlyNamedSubobjects = false;
		// While the actor is being written.
		TSet<uint32> WrittenThisUpdate;
		bool bOwnerConnection = false;

		bool ReplicateSubobject(UObject* Obj, FOutBunch& Bunch, const FReplicationFlags& RepFlags) override;
	};

	class FNetConnectionState
	{
	public:
		TMap<uint32, TUniquePtr<FGameActorChannel>> Channels;
		// Server: the flush has looked at the dormant actors since the connection joined (each is
		// sent to it once).
		bool bShownDormantActors = false;
		// Server: the dormant actors that slept before the connection joined, oldest first, sent to
		// it a share a tick (MaxCatchUpBytesPerTick) from CatchUpHead.
		TArray<TWeakObjectPtr<AActor>> CatchUp;
		int32 CatchUpHead = 0;
		// Bytes queued to the connection so far.
		int64 SentBytes = 0;
		bool bHelloReceived = false;
		// The client's Join arrived; its login waits for the game mode's check of its account while
		// that runs (its visit's check, at the admission door).
		bool bJoinRequested = false;
		bool bJoined = false;
		bool bClosing = false;
		// Server: when a client that has sent no Hello, or has not joined, by then is refused
		// (engine clock; 0: never).
		double HelloDeadline = 0.0;
		double JoinDeadline = 0.0;
		// Why the server closes the connection, for the line that says so.
		FString CloseReason;
		// Server: the account the player logged in with (empty: a guest).
		FString AccountId;
		// Server: what the Hello showed of an earlier busy answer, the account it named (a Join that
		// names the same showed more), and the check of that account, once done: the id it confirmed
		// (empty: a guest), which the Join then takes.
		FString HelloProof;
		FString HelloNamedId;
		bool bHelloAccountChecked = false;
		FString HelloAccountId;
		// Server: what the connection holds at the admission door (its place, its account check),
		// given back when it closes.
		FAdmissionVisit Visit;
		// What the link gave at its last read and is not handled yet, and whether the link was still
		// open then.
		FNetInbox Inbox;
		bool bLinkOpen = true;
		// When the last line of refused messages went (engine clock; negative: none yet) and the
		// refusals since, which the next line counts.
		double RefusalLoggedAt = -1.0;
		int32 UnloggedRefusals = 0;
		// What the connection's turns have left, in whole microseconds of the engine clock (so that
		// equal costs compare equal wherever the clock stands): each turn it waits for earns a
		// quantum, each message handled costs what reading and handling it took; it is handled only
		// while this is above zero.
		int64 TurnCredit = 0;
	};

	class FNetDriverState : public INetObjectMap
	{
	public:
		explicit FNetDriverState(UGameNetDriver* InDriver) : Driver(InDriver) {}

		UGameNetDriver* Driver;
		TNetGuidMap<TWeakObjectPtr<UObject>> GuidToObject;
		TMap<const UObject*, uint32> ObjectToGuid;
		uint32 NextGuid = 1;
		TMap<const UClass*, TSharedPtr<FRepLayout>> Layouts;
		// Values waiting for their objects, by a serial of their own; the one of each object's entry;
		// the serials waiting for each identity (some of values gone since, dropped when the index
		// holds twice what the live ones name); the ones whose object arrived, read again in turn.
		TMap<uint64, FPendingReference> Pendings;
		TMap<FValueKey, uint64> PendingOfValue;
		TNetGuidMultiMap<uint64> WaitingFor;
		int64 WaitingEntries = 0;
		int64 LiveWaitingEntries = 0;
		TArray<uint64> ReadyPendings;
		int32 ReadyHead = 0;
		uint64 NextPendingSerial = 1;
		// When the values to read again give way to the next tick (engine clock; 0: no bound).
		double RetryDeadline = 0.0;
		// The identities of objects this side does not know that the value or call being read
		// names, each as often as it is named.
		TArray<uint32> ReadMissing;
		TArray<uint32> NewlyRegistered;
		// The OnReps to run, one for each object's property (a later one replaces an earlier one,
		// whose place is left empty), and where each is.
		TArray<FRepNotify> Notifies;
		TMap<FValueKey, int32> NotifyAt;
		// What the peer's values hold in this side's objects, by object, and with the pending values
		// in all (the connection's budget, MaxHeldBytes); the objects that went are forgotten in
		// one sweep a tick once half of it is taken.
		TMap<const UObject*, FHeldValues> HeldByObject;
		int64 HeldBytes = 0;
		FDelegateHandle PreTickHandle;
		FDelegateHandle PostTickHandle;
		FDelegateHandle CleanupHandle;
		FDelegateHandle DestroyedHandle;
		UWorld* BoundWorld = nullptr;
		// What the last ReadProperties found wrong (empty: a value it could not read).
		FString ReadRefusal;
		// What a peer's message may hold, read from the settings once a tick.
		FNetReadLimits ReadLimits;
		bool bListening = false;
		bool bReportedLoss = false;
		// Server: the door that admits connections, with their places, proofs and account checks.
		FAdmissionDoor Door;
		// The connection whose message was the last one handled; the next tick's turns begin after it.
		TWeakObjectPtr<UGameNetConnection> LastTurn;
		// Calls of this side's own code that could not go (no owning connection): when their last
		// line went (engine clock; negative: none yet) and those since, which the next line counts.
		double RefusedCallLoggedAt = -1.0;
		int32 UnloggedRefusedCalls = 0;
		// Messages refused from peers so far, logged or not.
		int64 RefusedMessages = 0;
		// Server: what every connection shares of the objects it replicates, by identity.
		// Held by pointer: a state stays where it is while the tables grow under a nested update.
		TMap<uint32, TUniquePtr<FSharedRepState>> SharedStates;
		TMap<uint32, TUniquePtr<FSharedActorState>> SharedActors;
		// Server: the actors the flush looks at (all but the dormant ones every connection holds).
		FNetworkActorList NetworkActors;
		FDelegateHandle SpawnedHandle;
		// Server: what the connections other than its owner's hold of each dormant actor, kept once
		// for all of them (they hold the same), and which connections hold it.
		struct FDormantChannels
		{
			TUniquePtr<FGameActorChannel> Held;
			TArray<TWeakObjectPtr<UGameNetConnection>> Holders;
		};
		TNetGuidMap<TUniquePtr<FDormantChannels>> DormantChannels;

		// Whether the connection holds the dormant actor under Guid through what is kept for all.
		bool HoldsDormant(const UGameNetConnection* Connection, uint32 Guid) const
		{
			const TUniquePtr<FDormantChannels>* Dormant = DormantChannels.Find(Guid);
			return Dormant != nullptr &&
				(*Dormant)->Holders.ContainsByPredicate([Connection](const TWeakObjectPtr<UGameNetConnection>& Holder) { return Holder.Get() == Connection; });
		}
		// Counts the server's flushes; shared states are brought up to date once a flush.
		uint64 FlushSerial = 0;
		// The joined connections of the last flush, and a count that moves when they change.
		TArray<UGameNetConnection*> LastJoined;
		uint64 JoinedEpoch = 0;
		TArray<uint32> PartsScratch;
		FNetWriter Scratch;
		// An object's values as SharedStateOf writes them, and where each ends.
		FNetWriter ValuesScratch;
		TArray<int32> EndsScratch;
		// Client: this machine's own controller (the first controller the server opened as an
		// autonomous proxy while there was none), the pawn it possesses, and the identities the
		// server asked to be autonomous proxies here: only those two ever are.
		TWeakObjectPtr<APlayerController> OwnController;
		TWeakObjectPtr<APawn> OwnPawn;
		TNetGuidMap<bool> AskedAutonomous;
		// Client: what the actors the server opened here hold, by actor and in all
		// (MaxServerActorBytes), and what each class's last actor came to, which the next one of
		// its class must fit before it is made.
		TMap<const AActor*, int64> ServerActorCosts;
		int64 ServerActorBytes = 0;
		TMap<const UClass*, int64> ServerClassCosts;

		UWorld* World() const { return Driver->GetWorld(); }

		// Identities --------------------------------------------------------------------------

		uint32 FindGuid(const UObject* Object) const
		{
			const uint32* Found = ObjectToGuid.Find(Object);
			if (Found == nullptr)
			{
				return 0;
			}
			// An address may be reused by a new object: the identity must still point back.
			const TWeakObjectPtr<UObject>* Back = GuidToObject.Find(*Found);
			return (Back != nullptr && Back->Get() == Object) ? *Found : 0;
		}

		uint32 AssignGuid(UObject* Object)
		{
			if (const uint32 Existing = FindGuid(Object))
			{
				return Existing;
			}
			const uint32 Guid = NextGuid++;
			RegisterGuid(Guid, Object);
			return Guid;
		}

		void RegisterGuid(uint32 Guid, UObject* Object)
		{
			GuidToObject.Add(Guid, Object);
			ObjectToGuid.Add(Object, Guid);
			// Only a value already waiting can wait for it: one read later finds it.
			if (!Pendings.IsEmpty())
			{
				NewlyRegistered.Add(Guid);
			}
		}

		void UnregisterGuid(uint32 Guid)
		{
			SharedStates.Remove(Guid);
			SharedActors.Remove(Guid);
			DormantChannels.Remove(Guid);
			AskedAutonomous.Remove(Guid);
			if (const TWeakObjectPtr<UObject>* Found = GuidToObject.Find(Guid))
			{
				// An object already destroyed (an actor the server closed) is still its own key.
				if (UObject* Object = Found->Get(true))
				{
					ObjectToGuid.Remove(Object);
					ForgetHeld(Object);
				}
			}
			GuidToObject.Remove(Guid);
		}

		// Roles ------------------------------------------------------------------------------------

		// Client: whether an actor belongs to this machine's own controller through its owners (a
		// server may have made them a loop: the walk stops).
		bool IsOwnedByOwnController(const AActor* Actor) const
		{
			const AActor* Own = OwnController.Get();
			int32 Guard = 0;
			for (const AActor* Owner = Actor->GetOwner(); Own != nullptr && Owner != nullptr && Guard++ < 64; Owner = Owner->GetOwner())
			{
				if (Owner == Own)
				{
					return true;
				}
			}
			return false;
		}

		// Client: the role the server gives an actor, as this side takes it: an autonomous proxy only
		// of this machine's own controller, of the pawn that controller possesses and of an actor
		// other than a pawn or controller that the controller owns; any other actor is a simulated
		// proxy, whatever the server says.
		void ApplyServerRole(AActor* Actor, uint32 Guid, uint8 Asked)
		{
			const bool bAsksAutonomous = Asked == ROLE_AutonomousProxy;
			if (bAsksAutonomous)
			{
				AskedAutonomous.Add(Guid, true);
			}
			else
			{
				AskedAutonomous.Remove(Guid);
			}
			bool bAutonomous = false;
			if (APlayerController* Controller = Cast<APlayerController>(Actor))
			{
				if (bAsksAutonomous && (!OwnController.IsValid() || OwnController.Get() == Controller))
				{
					OwnController = Controller;
					bAutonomous = true;
				}
				else if (OwnController.Get() == Controller)
				{
					// The server took this machine's control of it back.
					OwnController = nullptr;
				}
			}
			else if (APawn* Pawn = Cast<APawn>(Actor))
			{
				bAutonomous = bAsksAutonomous && OwnController.IsValid() && OwnController->GetPawn() == Pawn;
			}
			else
			{
				bAutonomous = bAsksAutonomous && IsOwnedByOwnController(Actor);
			}
			Actor->SetRole(bAutonomous ? ROLE_AutonomousProxy : ROLE_SimulatedProxy);
		}

		// Client: once what arrived changed the pawn this machine's controller possesses, the pawn
		// it left is a simulated proxy again and the new one an autonomous proxy, if the server
		// asked for that.
		void UpdateOwnPawn()
		{
			APawn* Pawn = OwnController.IsValid() ? OwnController->GetPawn() : nullptr;
			if (Pawn == OwnPawn.Get())
			{
				return;
			}
			if (APawn* Left = OwnPawn.Get(); Left != nullptr && Left->GetLocalRole() == ROLE_AutonomousProxy)
			{
				Left->SetRole(ROLE_SimulatedProxy);
			}
			OwnPawn = Pawn;
			if (Pawn != nullptr && AskedAutonomous.Contains(FindGuid(Pawn)))
			{
				Pawn->SetRole(ROLE_AutonomousProxy);
			}
		}

		// Client: an actor the server asked to be an autonomous proxy here is one once its owners
		// lead to this machine's controller, which it learns with its owner.
		void NoteOwnerArrived(UObject* Object, const FProperty* Property)
		{
			static const FProperty* const OwnerProperty = AActor::StaticClass()->FindPropertyByName(TEXT("Owner"));
			AActor* Actor = Property == OwnerProperty ? Cast<AActor>(Object) : nullptr;
			if (Actor != nullptr && !Actor->IsA<APlayerController>() && !Actor->IsA<APawn>())
			{
				const uint32 Guid = FindGuid(Actor);
				if (AskedAutonomous.Contains(Guid))
				{
					ApplyServerRole(Actor, Guid, ROLE_AutonomousProxy);
				}
			}
		}

		// Client: the OnReps of what arrived, then the roles they decide.
		void RunClientNotifies()
		{
			RunNotifies();
			UpdateOwnPawn();
		}

		// What the server's actors hold ---------------------------------------------------------

		// What an actor the server opened holds here as its budget counts it: the actor and each
		// of its components by its class's size and the records of an object, and the overlap
		// records its components keep (each kept on both sides).
		static int64 MeasureServerActor(const AActor* Actor)
		{
			constexpr int64 ObjectRecordBytes = 128;
			int64 Bytes = int64(Actor->GetClass()->GetPropertiesSize()) + ObjectRecordBytes;
			for (const UActorComponent* Component : Actor->GetComponents())
			{
				if (Component == nullptr)
				{
					continue;
				}
				Bytes += int64(Component->GetClass()->GetPropertiesSize()) + ObjectRecordBytes;
				if (const UPrimitiveComponent* Primitive = Cast<const UPrimitiveComponent>(Component))
				{
					Bytes += 2 * int64(Primitive->GetOverlapInfos().GetAllocatedSize());
				}
			}
			return Bytes;
		}

		// Whether Bytes more of what the server's actors hold fit MaxServerActorBytes.
		bool FitsServerActors(int64 Bytes) const
		{
			const int64 Cap = Driver->GetLimits().MaxServerActorBytes;
			return Cap <= 0 || ServerActorBytes + Bytes <= Cap;
		}

		// What a new actor of Class is expected to hold: what the last one held, else its class's size.
		int64 ExpectedServerActorBytes(const UClass* Class) const
		{
			const int64* Last = ServerClassCosts.Find(Class);
			return Last != nullptr ? *Last : int64(Class->GetPropertiesSize());
		}

		void ChargeServerActor(const AActor* Actor)
		{
			const int64 Bytes = MeasureServerActor(Actor);
			ServerClassCosts.Add(Actor->GetClass(), Bytes);
			ServerActorCosts.FindOrAdd(Actor) += Bytes;
			ServerActorBytes += Bytes;
		}

		// A sub-object an update made in an actor the server opened.
		void ChargeServerSubobject(const AActor* Actor, int64 Bytes)
		{
			if (int64* Charged = ServerActorCosts.Find(Actor))
			{
				*Charged += Bytes;
				ServerActorBytes += Bytes;
			}
		}

		void ForgetServerActor(const AActor* Actor)
		{
			if (const int64* Charged = ServerActorCosts.Find(Actor))
			{
				ServerActorBytes -= *Charged;
				ServerActorCosts.Remove(Actor);
			}
		}

		UObject* FindByGuid(uint32 Guid) const
		{
			const TWeakObjectPtr<UObject>* Found = GuidToObject.Find(Guid);
			UObject* Object = Found ? Found->Get() : nullptr;
			return IsValid(Object) ? Object : nullptr;
		}

		static UObject* FindRelative(UObject* Outer, const FString& RelativePath)
		{
			UObject* Current = Outer;
			FString Rest = RelativePath;
			int32 Guard = 0;
			while (Current != nullptr && !Rest.IsEmpty() && Guard++ < 64)
			{
				int32 Dot = INDEX_NONE;
				for (int32 I = 0; I < Rest.Len(); ++I)
				{
					if (Rest[I] == TEXT('.') || Rest[I] == TEXT(':'))
					{
						Dot = I;
						break;
					}
				}
				const FString Part = Dot == INDEX_NONE ? Rest : Rest.Left(Dot);
				Rest = Dot == INDEX_NONE ? FString() : Rest.Mid(Dot + 1);
				// A name no object has is in no table yet: looking it up must not add it.
				const FName PartName(*Part, FNAME_Find);
				Current = PartName == NAME_None ? nullptr : StaticFindObjectFast(nullptr, Current, PartName);
			}
			return Rest.IsEmpty() ? Current : nullptr;
		}

		// INetObjectMap ------------------------------------------------------------------------

		void WriteObject(FNetWriter& Writer, UObject* Object) override
		{
			if (!IsValid(Object))
			{
				Writer.WriteU8(static_cast<uint8>(ERef::Null));
				return;
			}
			UWorld* W = World();
			uint32 Guid = FindGuid(Object);
			if (Guid == 0 && Driver->IsServer())
			{
				AActor* Actor = Cast<AActor>(Object);
				if (Actor != nullptr && Actor->GetIsReplicated() && Actor->GetWorld() == W)
				{
					Guid = AssignGuid(Actor);
				}
			}
			if (Guid != 0)
			{
				Writer.WriteU8(static_cast<uint8>(ERef::Guid));
				Writer.WriteU32(Guid);
				return;
			}
			if (W != nullptr && Object->IsIn(W))
			{
				for (UObject* Outer = Object->GetOuter(); Outer != nullptr && Outer != W; Outer = Outer->GetOuter())
				{
					AActor* OuterActor = Cast<AActor>(Outer);
					if (OuterActor == nullptr)
					{
						continue;
					}
					uint32 OuterGuid = FindGuid(OuterActor);
					if (OuterGuid == 0 && Driver->IsServer() && OuterActor->GetIsReplicated())
					{
						OuterGuid = AssignGuid(OuterActor);
					}
					if (OuterGuid != 0)
					{
						Writer.WriteU8(static_cast<uint8>(ERef::SubPath));
						Writer.WriteU32(OuterGuid);
						Writer.WriteString(Object->GetPathName(OuterActor));
						return;
					}
					break;
				}
				Writer.WriteU8(static_cast<uint8>(ERef::WorldPath));
				Writer.WriteString(Object->GetPathName(W));
				return;
			}
			Writer.WriteU8(static_cast<uint8>(ERef::Path));
			Writer.WriteString(Object->GetPathName());
		}

		UObject* ReadObject(FNetReader& Reader, bool& bUnresolved) override
		{
			const ERef Kind = static_cast<ERef>(Reader.ReadU8());
			switch (Kind)
			{
			case ERef::Null:
				return nullptr;
			case ERef::Guid:
			{
				const uint32 Guid = Reader.ReadU32();
				UObject* Found = FindByGuid(Guid);
				if (Found == nullptr && Guid != 0 && !Reader.IsError() && Reader.NoteMissingReference())
				{
					bUnresolved = true;
					ReadMissing.Add(Guid);
				}
				return Found;
			}
			case ERef::SubPath:
			{
				const uint32 Guid = Reader.ReadU32();
				const FString Rel = Reader.ReadString();
				UObject* Outer = FindByGuid(Guid);
				if (Outer == nullptr)
				{
					if (!Reader.IsError() && Reader.NoteMissingReference())
					{
						bUnresolved = true;
						ReadMissing.Add(Guid);
					}
					return nullptr;
				}
				return FindRelative(Outer, Rel);
			}
			case ERef::WorldPath:
			{
				const FString Rel = Reader.ReadString();
				return World() ? FindRelative(World(), Rel) : nullptr;
			}
			case ERef::Path:
			{
				// Only objects that exist already; a peer never makes this side load anything. A full
				// path names what lies outside every world (assets, classes): objects of a world are
				// sent by their path in it, and a peer that names a class default, an archetype or an
				// object of some other world of this process names nothing it may act on.
				const FString Path = Reader.ReadString();
				UObject* Found = Reader.IsError() ? nullptr : FindByFullPath(Path);
				return Found != nullptr && !Found->IsTemplate() && Found->GetTypedOuter<UWorld>() == nullptr && !Found->IsA<UWorld>() ? Found : nullptr;
			}
			default:
				Reader.SetError();
				return nullptr;
			}
		}

		// Layouts ------------------------------------------------------------------------------

		const FRepLayout& GetLayout(const UClass* Class)
		{
			if (const TSharedPtr<FRepLayout>* Found = Layouts.Find(Class))
			{
				return **Found;
			}
			TSharedPtr<FRepLayout> Layout = MakeShared<FRepLayout>();
			TArray<FLifetimeProperty> Lifetime;
			if (UObject* Default = Class->GetDefaultObject())
			{
				Default->GetLifetimeReplicatedProps(Lifetime);
			}
			TSet<FName> Listed;
			for (const FLifetimeProperty& Entry : Lifetime)
			{
				Listed.Add(Entry.PropertyName);
				FProperty* Property = Class->FindPropertyByName(Entry.PropertyName);
				if (Property != nullptr && Entry.Condition != COND_Never)
				{
					Layout->Entries.Add(FRepEntry{Property, Entry.Condition, Entry.RepNotifyCondition});
				}
			}
			// Replicated properties that no GetLifetimeReplicatedProps lists replicate always.
			for (FProperty* Property : Class->GetAllProperties())
			{
				if (Property->HasAnyPropertyFlags(CPF_Net) && !Listed.Contains(Property->GetFName()))
				{
					Layout->Entries.Add(FRepEntry{Property, COND_None, REPNOTIFY_OnChanged});
				}
			}
			if (Layout->Entries.Num() > 0xFFFF)
			{
				Layout->Entries.SetNum(0xFFFF);
			}
			Layouts.Add(Class, Layout);
			return *Layout;
		}

		// Writing ------------------------------------------------------------------------------

		static bool ConditionHolds(const FRepEntry& Entry, bool bInitial, bool bOwner, bool bAutonomous, const FRepChangedPropertyTracker& Tracker)
		{
			switch (Entry.Condition)
			{
			case COND_None:
			case COND_SkipReplay:
			case COND_Dynamic:
				return true;
			case COND_InitialOnly:
				return bInitial;
			case COND_OwnerOnly:
			case COND_ReplayOrOwner:
				return bOwner;
			case COND_SkipOwner:
				return !bOwner;
			case COND_SimulatedOnly:
			case COND_SimulatedOrPhysics:
			case COND_SimulatedOnlyNoReplay:
			case COND_SimulatedOrPhysicsNoReplay:
				return !bAutonomous;
			case COND_AutonomousOnly:
				return bAutonomous;
			case COND_InitialOrOwner:
				return bInitial || bOwner;
			case COND_Custom:
				return Tracker.IsActive(Entry.Property->GetFName());
			default:
				return false;
			}
		}

		// Brings the object's shared state up to date for this flush (once): PreReplication, then
		// each entry serialized (a delta struct probed) and compared with what the state holds.
		FSharedRepState& SharedStateOf(uint32 Guid, UObject* Object)
		{
			TUniquePtr<FSharedRepState>& Slot = SharedStates.FindOrAdd(Guid);
			if (!Slot)
			{
				Slot = MakeUnique<FSharedRepState>();
			}
			FSharedRepState& Shared = *Slot;
			if (Shared.Flush == FlushSerial)
			{
				return Shared;
			}
			Shared.Flush = FlushSerial;
			const FRepLayout& Layout = GetLayout(Object->GetClass());
			const int32 Num = Layout.Entries.Num();
			if (Shared.Layout != &Layout || Shared.ValueEnds.Num() != Num)
			{
				Shared.Layout = &Layout;
				Shared.Values.Reset();
				Shared.ValueEnds.Init(0, Num);
				// Tables of one entry a property are made to size: a room holds tens of thousands of objects.
				Shared.DeltaProbes.Empty(Num);
				Shared.DeltaProbes.SetNum(Num);
				Shared.Revisions.Init(1, Num);
				Shared.CustomActive.Init(true, Num);
				++Shared.Revision;
			}
			Shared.Tracker.Reset();
			if (AActor* Actor = Cast<AActor>(Object))
			{
				Actor->PreReplication(Shared.Tracker);
			}
			else if (UActorComponent* Component = Cast<UActorComponent>(Object))
			{
				Component->PreReplication(Shared.Tracker);
			}
			// The values are written one after another and compared with the stored block as a
			// whole: when it holds exactly the same bytes at the same ends, no value changed.
			FNetWriter& Written = ValuesScratch;
			Written.GetBytes().Reset();
			TArray<int32>& Ends = EndsScratch;
			Ends.Reset();
			for (int32 Index = 0; Index < Num; ++Index)
			{
				const FRepEntry& Entry = Layout.Entries[Index];
				if (Entry.Condition == COND_Custom)
				{
					const bool bActive = Shared.Tracker.IsActive(Entry.Property->GetFName());
					if (bActive != Shared.CustomActive[Index])
					{
						Shared.CustomActive[Index] = bActive;
						++Shared.Revision;
					}
				}
				if (const FStructProperty* Delta = DeltaStructOf(Entry.Property))
				{
					Scratch.GetBytes().Reset();
					FDeltaStream Stream(&Scratch, nullptr, *this);
					FNetDeltaSerializeInfo Info;
					Info.bWriting = true;
					Info.Stream = &Stream;
					Info.ConnectionState = &Shared.DeltaProbes[Index];
					if (Delta->Struct->Ops->NetDeltaSerialize(Delta->ContainerPtrToValuePtr<void>(Object), Info))
					{
						++Shared.Revisions[Index];
						++Shared.Revision;
					}
				}
				else
				{
					WriteProperty(Written, Entry.Property, Object, *this);
				}
				Ends.Add(Written.Num());
			}
			if (Written.Holds(Shared.Values) && Ends == Shared.ValueEnds)
			{
				return Shared;
			}
			for (int32 Index = 0; Index < Num; ++Index)
			{
				const int32 Begin = Index > 0 ? Ends[Index - 1] : 0;
				const int32 OldBegin = Index > 0 ? Shared.ValueEnds[Index - 1] : 0;
				const int32 Size = Ends[Index] - Begin;
				if (Size != Shared.ValueEnds[Index] - OldBegin ||
					(Size > 0 && std::memcmp(Written.GetBytes().GetData() + Begin, Shared.Values.GetData() + OldBegin, size_t(Size)) != 0))
				{
					++Shared.Revisions[Index];
					++Shared.Revision;
				}
			}
			Shared.Values = Written.GetBytes();
			Shared.ValueEnds = Ends;
			return Shared;
		}

		// The properties of the object that one connection has not been sent yet; the count of
		// entries written. An object unchanged since the connection's last look costs a comparison.
		int32 WriteProperties(FNetWriter& Out, uint32 Guid, UObject* Object, FObjectRepState& RepState, bool bOwner, bool bAutonomous)
		{
			FSharedRepState& Shared = SharedStateOf(Guid, Object);
			const FRepLayout& Layout = *Shared.Layout;
			const int32 Num = Layout.Entries.Num();
			const bool bInitial = !RepState.bInitialSent;
			const uint8 Conditions = uint8((bOwner ? 1 : 0) | (bAutonomous ? 2 : 0));
			if (!bInitial && RepState.SeenRevision == Shared.Revision && RepState.SeenConditions == Conditions && RepState.SentRevisions.Num() == Num)
			{
				Out.WriteU16(0);
				return 0;
			}
			if (RepState.SentRevisions.Num() != Num)
			{
				RepState.SentRevisions.Init(0, Num);
				RepState.DeltaSent.Empty(Num);
				RepState.DeltaSent.SetNum(Num);
			}
			const int32 CountAt = Out.Num();
			Out.WriteU16(0);
			int32 Count = 0;
			for (int32 Index = 0; Index < Num; ++Index)
			{
				const FRepEntry& Entry = Layout.Entries[Index];
				if (!ConditionHolds(Entry, bInitial, bOwner, bAutonomous, Shared.Tracker) || (!bInitial && RepState.SentRevisions[Index] == Shared.Revisions[Index]))
				{
					continue;
				}
				RepState.SentRevisions[Index] = Shared.Revisions[Index];
				if (const FStructProperty* Delta = DeltaStructOf(Entry.Property))
				{
					// Only what this connection has not seen of the struct goes.
					TMap<int32, int32> State = DecodeDeltaState(RepState.DeltaSent[Index]);
					Scratch.GetBytes().Reset();
					FDeltaStream Stream(&Scratch, nullptr, *this);
					FNetDeltaSerializeInfo Info;
					Info.bWriting = true;
					Info.bInitial = bInitial;
					Info.Stream = &Stream;
					Info.ConnectionState = &State;
					if (!Delta->Struct->Ops->NetDeltaSerialize(Delta->ContainerPtrToValuePtr<void>(Object), Info))
					{
						continue;
					}
					RepState.DeltaSent[Index] = EncodeDeltaState(State);
					Out.WriteU16(static_cast<uint16>(Index));
					Out.Append(Scratch.GetBytes());
				}
				else
				{
					Out.WriteU16(static_cast<uint16>(Index));
					const int32 Begin = Index > 0 ? Shared.ValueEnds[Index - 1] : 0;
					Out.GetBytes().Append(Shared.Values.GetData() + Begin, Shared.ValueEnds[Index] - Begin);
				}
				++Count;
			}
			RepState.bInitialSent = true;
			RepState.SeenRevision = Shared.Revision;
			RepState.SeenConditions = Conditions;
			Out.GetBytes()[CountAt] = static_cast<uint8>(Count & 0xFF);
			Out.GetBytes()[CountAt + 1] = static_cast<uint8>((Count >> 8) & 0xFF);
			return Count;
		}

		// Reading ------------------------------------------------------------------------------

		bool ReadProperties(FNetReader& Reader, UObject* Object)
		{
			ReadRefusal.Reset();
			const FRepLayout& Layout = GetLayout(Object->GetClass());
			const int32 Count = Reader.ReadU16();
			for (int32 I = 0; I < Count && !Reader.IsError(); ++I)
			{
				const int32 Index = Reader.ReadU16();
				if (Reader.IsError() || !Layout.Entries.IsValidIndex(Index))
				{
					ReadRefusal = FString::Printf(TEXT("a property update of %s names no replicated property"), *Object->GetName());
					Reader.SetError();
					return false;
				}
				if (!ApplyValue(Reader, Object, Index, false))
				{
					return false;
				}
			}
			return !Reader.IsError();
		}

		// Why the last ReadProperties of Object failed, for the line of the refused message.
		FString TakeReadRefusal(const UObject* Object)
		{
			FString Why = ReadRefusal.IsEmpty() ? FString::Printf(TEXT("a malformed update of %s was refused"), *Object->GetName()) : MoveTemp(ReadRefusal);
			ReadRefusal.Reset();
			return Why;
		}

		// Why the reader of a value stopped, as the line of the refused message says it.
		FString RefusalOf(const FNetReader& Reader, const UObject* Object, const FProperty* Property) const
		{
			switch (Reader.GetRefusal())
			{
			case ENetReadRefusal::MissingReferences:
				return FString::Printf(TEXT("a value of %s.%s names more than %d objects not known here in one message (MaxMissingReferencesPerMessage); refused"),
					*Object->GetName(), *Property->GetName(), Reader.GetLimits().MaxMissingReferencesPerMessage);
			case ENetReadRefusal::HeldBytes:
				return FString::Printf(TEXT("a value of %s.%s would have this side hold more than %lld bytes of what its server sent (MaxHeldBytes); refused"),
					*Object->GetName(), *Property->GetName(), static_cast<long long>(Reader.GetLimits().MaxHeldBytes));
			default:
				return FString::Printf(TEXT("a malformed value of %s.%s was refused"), *Object->GetName(), *Property->GetName());
			}
		}

		// Reads one property value into Object and records the OnRep to run; bRetry when the value
		// is one kept waiting for its objects, read again. ReadMissing holds what it still names that
		// this side does not know. What the value held before is given back to the connection's
		// budget, and what it holds now is taken: the value may take what is left of it.
		bool ApplyValue(FNetReader& Reader, UObject* Object, int32 Index, bool bRetry)
		{
			const FRepEntry& Entry = GetLayout(Object->GetClass()).Entries[Index];
			const bool bNotifies = Entry.Property->RepNotifyFunc != NAME_None;
			const TSharedPtr<FValueCopy> Old = bNotifies ? TSharedPtr<FValueCopy>(MakeShared<FValueCopy>(Entry.Property, Object)) : TSharedPtr<FValueCopy>();
			ReadMissing.Reset();
			// A newer value replaces the one kept waiting, whether or not it is taken.
			if (const uint64* Waiting = bRetry ? nullptr : PendingOfValue.Find(FValueKey{Object, Entry.Property}))
			{
				RemovePending(*Waiting);
			}
			const int64 HeldBefore = HeldOf(Object, Index);
			Reader.SetHeldBytesLeft(FMath::Max<int64>(Reader.GetLimits().MaxHeldBytes - (HeldBytes - HeldBefore), 0));
			bool bUnresolved = false;
			const int32 Start = Reader.Tell();
			bool bRead = false;
			if (const FStructProperty* Delta = DeltaStructOf(Entry.Property))
			{
				FDeltaStream Stream(nullptr, &Reader, *this);
				FNetDeltaSerializeInfo Info;
				Info.Stream = &Stream;
				bRead = Delta->Struct->Ops->NetDeltaSerialize(Delta->ContainerPtrToValuePtr<void>(Object), Info) && !Reader.IsError();
				bUnresolved = Stream.bUnresolved;
			}
			else
			{
				bRead = ReadPropertyWhole(Reader, Entry.Property, Object, *this, bUnresolved);
			}
			// The object holds the new value, or the old one where the new was refused.
			SetHeld(Object, Index, MeasureHeldBytes(Entry.Property, Object));
			if (!bRead)
			{
				ReadRefusal = RefusalOf(Reader, Object, Entry.Property);
				return false;
			}
			const int32 End = Reader.Tell();
			NoteOwnerArrived(Object, Entry.Property);
			if (bNotifies && (Entry.Notify == REPNOTIFY_Always || !Old->Identical(Object)))
			{
				NoteNotify(Object, Entry.Property, Old);
			}
			if (bRetry)
			{
				return true;
			}
			if (bUnresolved && !ReadMissing.IsEmpty() && !KeepPending(Object, Index, Reader.Slice(Start, End)))
			{
				ReadRefusal = FString::Printf(TEXT("a value of %s.%s waiting for its objects would have this side hold more than %lld bytes of what its server sent (MaxHeldBytes); it is not kept"),
					*Object->GetName(), *Entry.Property->GetName(), static_cast<long long>(Reader.GetLimits().MaxHeldBytes));
				return false;
			}
			return true;
		}

		int64 HeldOf(const UObject* Object, int32 Index) const
		{
			const FHeldValues* Values = HeldByObject.Find(Object);
			return Values != nullptr && Values->Object.Get() == Object && Values->Entries.IsValidIndex(Index) ? Values->Entries[Index] : 0;
		}

		void SetHeld(UObject* Object, int32 Index, int64 Bytes)
		{
			FHeldValues* Values = HeldByObject.Find(Object);
			if (Values == nullptr)
			{
				if (Bytes == 0)
				{
					return;
				}
				Values = &HeldByObject.Add(Object);
			}
			if (Values->Object.Get() != Object)
			{
				// An object that went and left its address to this one.
				HeldBytes -= Values->Total;
				Values->Total = 0;
				Values->Entries.Reset();
				Values->Object = Object;
			}
			if (Values->Entries.Num() <= Index)
			{
				Values->Entries.SetNumZeroed(Index + 1);
			}
			HeldBytes += Bytes - Values->Entries[Index];
			Values->Total += Bytes - Values->Entries[Index];
			Values->Entries[Index] = Bytes;
		}

		void ForgetHeld(const UObject* Object)
		{
			if (const FHeldValues* Values = HeldByObject.Find(Object))
			{
				HeldBytes -= Values->Total;
				HeldByObject.Remove(Object);
			}
		}

		// Forgets what objects that went held, and the values that waited for them; once a tick at
		// most, and only once half of the budget is taken.
		void SweepHeld()
		{
			if (HeldBytes * 2 <= ReadLimits.MaxHeldBytes)
			{
				return;
			}
			TArray<const UObject*> Gone;
			for (const TPair<const UObject*, FHeldValues>& Pair : HeldByObject)
			{
				if (!IsValid(Pair.Value.Object.Get()))
				{
					Gone.Add(Pair.Key);
				}
			}
			for (const UObject* Object : Gone)
			{
				ForgetHeld(Object);
			}
			TArray<uint64> Orphans;
			for (const TPair<uint64, FPendingReference>& Pair : Pendings)
			{
				if (!IsValid(Pair.Value.Target.Get()))
				{
					Orphans.Add(Pair.Key);
				}
			}
			for (const uint64 Serial : Orphans)
			{
				RemovePending(Serial);
			}
		}

		// Keeps a value that names objects this side does not know (ReadMissing) to read it again
		// when one arrives; false when it would take the connection past its budget.
		bool KeepPending(UObject* Object, int32 Index, TArray<uint8>&& Bytes)
		{
			const FRepEntry& Entry = GetLayout(Object->GetClass()).Entries[Index];
			TArray<uint32> Missing = MoveTemp(ReadMissing);
			ReadMissing.Reset();
			Missing.Sort();
			Missing.SetNum(int32(std::unique(Missing.GetData(), Missing.GetData() + Missing.Num()) - Missing.GetData()));
			// The bytes and identities, the record and its places in the tables (an entry and its
			// bucket, with room for the table to grow).
			constexpr int64 PlaceInTable = 64;
			const int64 Cost = int64(Bytes.GetAllocatedSize()) + int64(Missing.GetAllocatedSize()) + int64(sizeof(FPendingReference)) + 2 * PlaceInTable
				+ PlaceInTable * Missing.Num();
			if (HeldBytes + Cost > ReadLimits.MaxHeldBytes)
			{
				return false;
			}
			const uint64 Serial = NextPendingSerial++;
			for (const uint32 Guid : Missing)
			{
				WaitingFor.Add(Guid, Serial);
			}
			WaitingEntries += Missing.Num();
			LiveWaitingEntries += Missing.Num();
			HeldBytes += Cost;
			PendingOfValue.Add(FValueKey{Object, Entry.Property}, Serial);
			FPendingReference& Pending = Pendings.Add(Serial);
			Pending.Target = Object;
			Pending.Key = Object;
			Pending.Property = Entry.Property;
			Pending.EntryIndex = Index;
			Pending.Bytes = MoveTemp(Bytes);
			Pending.MissingGuids = MoveTemp(Missing);
			Pending.Cost = Cost;
			return true;
		}

		void RemovePending(uint64 Serial)
		{
			const FPendingReference* Pending = Pendings.Find(Serial);
			if (Pending == nullptr)
			{
				return;
			}
			HeldBytes -= Pending->Cost;
			LiveWaitingEntries -= Pending->MissingGuids.Num();
			const FValueKey ValueKey{Pending->Key, Pending->Property};
			if (const uint64* Found = PendingOfValue.Find(ValueKey); Found != nullptr && *Found == Serial)
			{
				PendingOfValue.Remove(ValueKey);
			}
			Pendings.Remove(Serial);
			if (Pendings.IsEmpty())
			{
				// The tables' room goes with the last of them.
				Pendings.Empty();
				PendingOfValue.Empty();
				WaitingFor.Empty();
				WaitingEntries = 0;
				LiveWaitingEntries = 0;
			}
			else if (WaitingEntries > 2 * LiveWaitingEntries + 4096)
			{
				// The index holds more of values gone than of those waiting: made again from these.
				WaitingFor.Empty();
				for (const TPair<uint64, FPendingReference>& Pair : Pendings)
				{
					for (const uint32 Guid : Pair.Value.MissingGuids)
					{
						WaitingFor.Add(Guid, Pair.Key);
					}
				}
				WaitingEntries = LiveWaitingEntries;
			}
		}

		// Reads again the values waiting for the objects that arrived, each once however many of
		// its objects arrived; in turn, until RetryDeadline (at least one a call), so that what a
		// server had waiting costs a frame no more than its messages do. A value that still names
		// objects this side does not know waits on.
		void RetryPendingReferences()
		{
			if (!NewlyRegistered.IsEmpty())
			{
				TArray<uint64> Waiting;
				for (const uint32 Guid : NewlyRegistered)
				{
					Waiting.Reset();
					WaitingFor.MultiFind(Guid, Waiting);
					WaitingEntries -= WaitingFor.Remove(Guid);
					for (const uint64 Serial : Waiting)
					{
						if (FPendingReference* Pending = Pendings.Find(Serial); Pending != nullptr && !Pending->bReady)
						{
							Pending->bReady = true;
							ReadyPendings.Add(Serial);
						}
					}
				}
				NewlyRegistered.Reset();
			}
			for (int32 Done = 0; ReadyHead < ReadyPendings.Num(); ++Done)
			{
				if (Done > 0 && RetryDeadline > 0.0 && FPlatformTime::Seconds() >= RetryDeadline)
				{
					return;
				}
				const uint64 Serial = ReadyPendings[ReadyHead++];
				FPendingReference* Pending = Pendings.Find(Serial);
				if (Pending == nullptr)
				{
					continue;
				}
				UObject* Target = Pending->Target.Get();
				const int32 Index = Pending->EntryIndex;
				TArray<uint8> Bytes = MoveTemp(Pending->Bytes);
				RemovePending(Serial);
				if (!IsValid(Target) || !GetLayout(Target->GetClass()).Entries.IsValidIndex(Index))
				{
					continue;
				}
				FNetReader Reader(Bytes, ReadLimits);
				if (ApplyValue(Reader, Target, Index, true) && !ReadMissing.IsEmpty())
				{
					KeepPending(Target, Index, MoveTemp(Bytes));
				}
			}
			ReadyPendings.Reset();
			ReadyHead = 0;
		}

		void NoteNotify(UObject* Object, const FProperty* Property, const TSharedPtr<FValueCopy>& Old)
		{
			const FValueKey Key{Object, Property};
			if (const int32* At = NotifyAt.Find(Key))
			{
				Notifies[*At].Property = nullptr;
			}
			NotifyAt.Add(Key, Notifies.Num());
			Notifies.Add(FRepNotify{Object, Property, Old});
		}

		void RunNotifies()
		{
			const TArray<FRepNotify> ToRun = MoveTemp(Notifies);
			Notifies.Reset();
			NotifyAt.Reset();
			for (const FRepNotify& Notify : ToRun)
			{
				UObject* Object = Notify.Object.Get();
				if (Notify.Property == nullptr || !IsValid(Object))
				{
					continue;
				}
				UFunction* Function = Object->FindFunction(Notify.Property->RepNotifyFunc);
				if (Function == nullptr)
				{
					UE_LOG(LogNetTraffic, Warning, TEXT("%s has no function %s to notify"), *Object->GetName(), *Notify.Property->RepNotifyFunc.ToString());
					continue;
				}
				TArray<uint8> Parms;
				Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1));
				Function->InitializeParms(Parms.GetData());
				if (Function->NumParms >= 1)
				{
					for (TFieldIterator<FProperty> It(Function); It; ++It)
					{
						if (It->HasAnyPropertyFlags(CPF_Parm) && !It->HasAnyPropertyFlags(CPF_ReturnParm))
						{
							Notify.OldValue->CopyToParameter(*It, Parms.GetData());
							break;
						}
					}
				}
				Function->Invoke(Object, Parms.GetData());
				Function->DestroyParms(Parms.GetData());
			}
		}
	};
}
