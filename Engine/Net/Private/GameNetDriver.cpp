// The replicating net driver: handshake, actor channels, property and sub-object replication,
// remote calls and late-resolving references.
#include "GameNetDriver.h"

#include "AdmissionDoor.h"

#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/ActorChannel.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "IpNetDriver.h"
#include "Misc/Guid.h"
#include "Misc/LimitSetting.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Net/UnrealNetwork.h"
#include "NetGuidMap.h"
#include "NetLog.h"
#include "NetMessages.h"
#include "NetSerialization.h"
#include "NetworkActorList.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"
#include "UObject/WeakObjectPtr.h"

#include <algorithm>

DEFINE_LOG_CATEGORY(LogNetTraffic);

using namespace UE::Net::Private;

// The bunch an actor's update is written into; sub-objects add their entries to it.
class FOutBunch
{
public:
	FNetWriter Subobjects;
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
	const FStructProperty* DeltaStructOf(const FProperty* Property)
	{
		const FStructProperty* Struct = CastField<FStructProperty>(Property);
		return Struct != nullptr && Property->ArrayDim == 1 && Struct->Struct != nullptr && Struct->Struct->Ops != nullptr && Struct->Struct->Ops->NetDeltaSerialize != nullptr
			? Struct
			: nullptr;
	}

	// An object by its full path ("/Package.Object:Inner"), the form of every path a peer sends of an
	// object or class outside a world. A path of another form names nothing: a short name would be
	// looked up by walking every object of the process.
	UObject* FindByFullPath(const FString& Path, UClass* Class = nullptr)
	{
		return Path.StartsWith(TEXT("/")) && !Path.Contains(TEXT("'")) ? StaticFindObject(Class, nullptr, *Path) : nullptr;
	}

	// What a connection was last sent of a delta struct, kept as bytes with the other entries.
	TMap<int32, int32> DecodeDeltaState(const TArray<uint8>& Bytes)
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

	TArray<uint8> EncodeDeltaState(const TMap<int32, int32>& State)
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
		// Server: what the Hello showed of an earlier busy answer, and the check of the account it
		// named, once done: the id it confirmed (empty: a guest), which the Join then takes.
		FString HelloProof;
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

// ------------------------------------------------------------------------------------------------
// Connection

UGameNetConnection::UGameNetConnection()
{
	NetState = new FNetConnectionState();
}

UGameNetConnection::~UGameNetConnection()
{
	delete NetState;
	NetState = nullptr;
}

void FNetInbox::Add(const uint8* Data, int32 Num)
{
	const uint32 Len = static_cast<uint32>(Num);
	const uint8 Length[4] = {static_cast<uint8>(Len), static_cast<uint8>(Len >> 8), static_cast<uint8>(Len >> 16), static_cast<uint8>(Len >> 24)};
	Bytes.Append(Length, 4);
	Bytes.Append(Data, Num);
}

void FNetInbox::AddFramed(const uint8* Data, int32 Num)
{
	Bytes.Append(Data, Num);
}

bool FNetInbox::Take(const uint8*& OutData, int32& OutNum)
{
	if (Bytes.Num() - Head < 4)
	{
		return false;
	}
	const uint8* At = Bytes.GetData() + Head;
	const uint32 Len = static_cast<uint32>(At[0]) | (static_cast<uint32>(At[1]) << 8) | (static_cast<uint32>(At[2]) << 16) | (static_cast<uint32>(At[3]) << 24);
	if (Len > static_cast<uint32>(Bytes.Num() - Head - 4))
	{
		// Never the case for what Add and AddFramed were given: nothing more is taken.
		Head = Bytes.Num();
		return false;
	}
	OutData = At + 4;
	OutNum = static_cast<int32>(Len);
	Head += 4 + OutNum;
	return true;
}

void FNetInbox::Empty()
{
	// A small block's room stays for the next read; a large one's goes.
	if (Bytes.Max() > 64 * 1024)
	{
		Bytes.Empty();
	}
	else
	{
		Bytes.Reset();
	}
	Head = 0;
}

void UGameNetConnection::Close()
{
	if (Link)
	{
		Link->Flush();
		Link->Close();
	}
	if (NetState != nullptr)
	{
		NetState->bClosing = true;
		// What it held at the door goes the moment it closes; its socket may still send its last bytes.
		NetState->Visit.Leave();
	}
	State = USOCK_Closed;
}

FString UGameNetConnection::LowLevelGetRemoteAddress(bool bAppendPort)
{
	(void)bAppendPort;
	return Link ? Link->GetRemoteAddress() : FString();
}

// ------------------------------------------------------------------------------------------------
// Driver

namespace
{
	UClass* GDefaultDriverClass = nullptr;

	// The reason of a server that turns a connection away for want of room; a client tries again.
	const TCHAR* const ServerBusyReason = TEXT("ServerBusy");

	FNetWriter FailureMessage(ENetworkFailure::Type Type, const FString& Message)
	{
		FNetWriter Writer;
		Writer.WriteU8(static_cast<uint8>(EMsg::Failure));
		Writer.WriteU8(static_cast<uint8>(Type));
		Writer.WriteString(Message);
		return Writer;
	}

	// A connection whose peer has not taken what was queued for it stops getting more: what has
	// not started to go is dropped, the failure goes in its place and the connection closes.
	bool FitsSendQueue(UGameNetConnection* Connection, int32 Bytes)
	{
		const UGameNetDriver* Driver = Cast<UGameNetDriver>(Connection->Driver);
		const int64 Queued = Connection->Link->GetQueuedSendBytes();
		if (Driver == nullptr || Driver->GetLimits().MaxSendQueueBytes <= 0 || Queued + Bytes <= Driver->GetLimits().MaxSendQueueBytes)
		{
			return true;
		}
		Connection->NetState->CloseReason = FString::Printf(TEXT("it has not taken %lld bytes sent to it (the cap is %lld); dropped"), static_cast<long long>(Queued),
			static_cast<long long>(Driver->GetLimits().MaxSendQueueBytes));
		Connection->Link->DropUnsent();
		if (Driver->IsServer())
		{
			Connection->Link->Send(FailureMessage(ENetworkFailure::ConnectionLost, TEXT("The server dropped this connection: it fell too far behind")).GetBytes(), true);
		}
		Connection->Close();
		return false;
	}

	void SendMessage(UGameNetConnection* Connection, const FNetWriter& Writer, bool bReliable = true)
	{
		if (Connection != nullptr && Connection->Link && Connection->Link->IsOpen() && !Connection->NetState->bClosing && FitsSendQueue(Connection, Writer.Num()))
		{
			Connection->Link->Send(Writer.GetBytes(), bReliable);
			Connection->NetState->SentBytes += Writer.Num();
		}
	}

	void SendFailure(UGameNetConnection* Connection, ENetworkFailure::Type Type, const FString& Message)
	{
		SendMessage(Connection, FailureMessage(Type, Message));
	}

	void WriteVector(FNetWriter& Writer, const FVector& V)
	{
		Writer.WriteDouble(V.X);
		Writer.WriteDouble(V.Y);
		Writer.WriteDouble(V.Z);
	}

	FVector ReadVector(FNetReader& Reader)
	{
		FVector V;
		V.X = Reader.ReadDouble();
		V.Y = Reader.ReadDouble();
		V.Z = Reader.ReadDouble();
		return V;
	}

	void WriteRotator(FNetWriter& Writer, const FRotator& R)
	{
		Writer.WriteDouble(R.Pitch);
		Writer.WriteDouble(R.Yaw);
		Writer.WriteDouble(R.Roll);
	}

	FRotator ReadRotator(FNetReader& Reader)
	{
		FRotator R;
		R.Pitch = Reader.ReadDouble();
		R.Yaw = Reader.ReadDouble();
		R.Roll = Reader.ReadDouble();
		return R;
	}

	bool IsFinite(const FVector& V)
	{
		return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z);
	}

	// The account a Join names for the server to check: the signed-in user's id and sign-in token,
	// both empty when nobody is signed in.
	struct FJoiningAccount
	{
		FString Id;
		FString Token;
	};

	void WriteJoiningAccount(FNetWriter& Join, const UGameInstance* GameInstance, const FURL& ServerURL, bool bServerAsks)
	{
		FJoiningAccount Account;
		if (GameInstance == nullptr || !GameInstance->GetJoiningAccount(ServerURL, bServerAsks, Account.Id, Account.Token) || Account.Id.IsEmpty())
		{
			Account = FJoiningAccount();
		}
		Join.WriteString(Account.Id);
		Join.WriteString(Account.Token);
	}

	// False when the rest of the message is not a Join's account.
	bool ReadJoiningAccount(FNetReader& Reader, FJoiningAccount& Out)
	{
		Out.Id = Reader.ReadString();
		Out.Token = Reader.ReadString();
		return !Reader.IsError() && Reader.AtEnd();
	}

	FString JoinOptions(const TArray<FString>& Options)
	{
		FString Out;
		for (const FString& Option : Options)
		{
			Out += TEXT("?");
			Out += Option;
		}
		return Out;
	}
}

namespace GameNetDriverLimits
{
	const TCHAR* const Section = TEXT("/Script/Net.GameNetDriver");
	const FGameNetDriverLimits Defaults;
	// Time-outs up to an hour (a map load takes seconds), counts and lengths far above what a viewer
	// sends, a send queue within what one link's buffer holds.
	const TLimitSetting<double> HandshakeTimeoutSeconds(Section, TEXT("HandshakeTimeoutSeconds"), Defaults.HandshakeTimeoutSeconds, 0.0, 3600.0);
	const TLimitSetting<double> HelloTimeoutSeconds(Section, TEXT("HelloTimeoutSeconds"), Defaults.HelloTimeoutSeconds, 0.0, 3600.0);
	const TLimitSetting<int32> MaxPlayersPerAddress(Section, TEXT("MaxPlayersPerAddress"), Defaults.MaxPlayersPerAddress, 0, 65535);
	const TLimitSetting<int32> MaxAccountChecks(Section, TEXT("MaxAccountChecks"), Defaults.MaxAccountChecks, 0, 65536);
	const TLimitSetting<int32> MaxHelloAccountChecks(Section, TEXT("MaxHelloAccountChecks"), Defaults.MaxHelloAccountChecks, 0, 65536);
	const TLimitSetting<int32> BusyRetries(Section, TEXT("BusyRetries"), Defaults.BusyRetries, 0, 16);
	const TLimitSetting<double> BusyRetrySeconds(Section, TEXT("BusyRetrySeconds"), Defaults.BusyRetrySeconds, 0.0, 600.0);
	const TLimitSetting<int32> MaxLoginOptions(Section, TEXT("MaxLoginOptions"), Defaults.MaxLoginOptions, 0, 65536);
	const TLimitSetting<int32> MaxLoginOptionChars(Section, TEXT("MaxLoginOptionChars"), Defaults.MaxLoginOptionChars, 0, 1 << 24);
	const TLimitSetting<int64> MaxSendQueueBytes(Section, TEXT("MaxSendQueueBytes"), Defaults.MaxSendQueueBytes, 0, MAX_int32);
	const TLimitSetting<int64> MaxCatchUpBytesPerTick(Section, TEXT("MaxCatchUpBytesPerTick"), Defaults.MaxCatchUpBytesPerTick, 0, MAX_int32);
	const TLimitSetting<double> MaxMessageSecondsPerTick(Section, TEXT("MaxMessageSecondsPerTick"), Defaults.MaxMessageSecondsPerTick, 0.0, 1.0);
	const TLimitSetting<double> RefusalLogIntervalSeconds(Section, TEXT("RefusalLogIntervalSeconds"), Defaults.RefusalLogIntervalSeconds, 0.0, 3600.0);
	const TLimitSetting<int32> MaxLoggedNameChars(Section, TEXT("MaxLoggedNameChars"), Defaults.MaxLoggedNameChars, 0, 1 << 20);
	const TLimitSetting<int64> MaxServerActorBytes(Section, TEXT("MaxServerActorBytes"), Defaults.MaxServerActorBytes, 0, int64(1) << 40);
}

UGameNetDriver::UGameNetDriver()
{
	DriverState = new FNetDriverState(this);
	ReadDriverLimits();
}

void UGameNetDriver::ReadDriverLimits()
{
	using namespace GameNetDriverLimits;
	Limits.HandshakeTimeoutSeconds = HandshakeTimeoutSeconds.Get();
	Limits.HelloTimeoutSeconds = HelloTimeoutSeconds.Get();
	Limits.MaxPlayersPerAddress = MaxPlayersPerAddress.Get();
	Limits.MaxAccountChecks = MaxAccountChecks.Get();
	Limits.MaxHelloAccountChecks = MaxHelloAccountChecks.Get();
	Limits.BusyRetries = BusyRetries.Get();
	Limits.BusyRetrySeconds = BusyRetrySeconds.Get();
	Limits.MaxLoginOptions = MaxLoginOptions.Get();
	Limits.MaxLoginOptionChars = MaxLoginOptionChars.Get();
	Limits.MaxSendQueueBytes = MaxSendQueueBytes.Get();
	Limits.MaxCatchUpBytesPerTick = MaxCatchUpBytesPerTick.Get();
	Limits.MaxMessageSecondsPerTick = MaxMessageSecondsPerTick.Get();
	Limits.RefusalLogIntervalSeconds = RefusalLogIntervalSeconds.Get();
	Limits.MaxLoggedNameChars = MaxLoggedNameChars.Get();
	Limits.MaxServerActorBytes = MaxServerActorBytes.Get();
	FAdmissionLimits& Door = DriverState->Door.Limits;
	Door.MaxChecks = Limits.MaxAccountChecks;
	Door.MaxHelloChecks = Limits.MaxHelloAccountChecks;
	Door.LogIntervalSeconds = Limits.RefusalLogIntervalSeconds;
}

UGameNetDriver::~UGameNetDriver()
{
	Shutdown();
	delete DriverState;
	DriverState = nullptr;
}

void UGameNetDriver::BeginDestroy()
{
	Shutdown();
	Super::BeginDestroy();
}

void UGameNetDriver::SetDefaultDriverClass(UClass* DriverClass)
{
	GDefaultDriverClass = DriverClass;
}

UClass* UGameNetDriver::GetDefaultDriverClass()
{
	return GDefaultDriverClass != nullptr ? GDefaultDriverClass : UIpNetDriver::StaticClass();
}

FAdmissionDoor& UGameNetDriver::GetAdmissionDoor() const
{
	return DriverState->Door;
}

int64 UGameNetDriver::GetRefusedMessages() const
{
	return DriverState != nullptr ? DriverState->RefusedMessages : 0;
}

UGameNetDriver::FDormancyFigures UGameNetDriver::GetDormancyFigures() const
{
	FDormancyFigures Figures;
	if (DriverState != nullptr)
	{
		Figures.LookedAtPlaces = DriverState->NetworkActors.Num();
		for (const auto& Entry : DriverState->DormantChannels)
		{
			Figures.SleepingHolders += Entry.Value ? Entry.Value->Holders.Num() : 0;
		}
	}
	return Figures;
}

uint32 UGameNetDriver::GetNetGUID(const UObject* Object) const
{
	return DriverState ? DriverState->FindGuid(Object) : 0;
}

UObject* UGameNetDriver::GetObjectFromNetGUID(uint32 NetGUID) const
{
	return DriverState ? DriverState->FindByGuid(NetGUID) : nullptr;
}

void UGameNetDriver::SetWorld(UWorld* InWorld)
{
	FNetDriverState& S = *DriverState;
	if (S.BoundWorld != nullptr)
	{
		FWorldDelegates::OnWorldPreActorTick.Remove(S.PreTickHandle);
		FWorldDelegates::OnWorldPostActorTick.Remove(S.PostTickHandle);
		FWorldDelegates::OnWorldCleanup.Remove(S.CleanupHandle);
		S.BoundWorld->OnActorDestroyed.Remove(S.DestroyedHandle);
		S.BoundWorld->OnActorSpawned.Remove(S.SpawnedHandle);
		S.BoundWorld = nullptr;
	}
	Super::SetWorld(InWorld);
	if (InWorld == nullptr)
	{
		return;
	}
	S.BoundWorld = InWorld;
	S.NetworkActors.MarkStale();
	InWorld->SetNetDriver(this);
	TWeakObjectPtr<UGameNetDriver> WeakThis(this);
	S.PreTickHandle = FWorldDelegates::OnWorldPreActorTick.AddLambda([WeakThis](UWorld* W, ELevelTick, float Dt) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->GetWorld() == W)
		{
			D->TickDispatch(Dt);
		}
	});
	S.PostTickHandle = FWorldDelegates::OnWorldPostActorTick.AddLambda([WeakThis](UWorld* W, ELevelTick, float Dt) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->GetWorld() == W)
		{
			D->TickFlush(Dt);
		}
	});
	S.CleanupHandle = FWorldDelegates::OnWorldCleanup.AddLambda([WeakThis](UWorld* W, bool, bool) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->GetWorld() == W)
		{
			D->Shutdown();
			if (W->GetNetDriver() == D)
			{
				W->SetNetDriver(nullptr);
			}
			D->RemoveFromRoot();
			D->MarkAsGarbage();
		}
	});
	S.SpawnedHandle = InWorld->OnActorSpawned.AddLambda([WeakThis](AActor* Actor) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->DriverState != nullptr && D->DriverState->bListening)
		{
			D->DriverState->NetworkActors.Add(Actor);
		}
	});
	S.DestroyedHandle = InWorld->OnActorDestroyed.AddLambda([WeakThis](AActor* Actor) {
		UGameNetDriver* D = WeakThis.Get();
		if (D == nullptr || D->DriverState == nullptr)
		{
			return;
		}
		if (!D->IsServer())
		{
			// What an actor of the server held here goes with it.
			D->DriverState->ForgetServerActor(Actor);
			return;
		}
		D->DriverState->NetworkActors.Remove(Actor);
		const uint32 Guid = D->DriverState->FindGuid(Actor);
		if (Guid == 0)
		{
			return;
		}
		for (UNetConnection* Base : D->ClientConnections)
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
			if (Connection != nullptr && (Connection->NetState->Channels.Remove(Guid) > 0 || D->DriverState->HoldsDormant(Connection, Guid)))
			{
				FNetWriter Writer;
				Writer.WriteU8(static_cast<uint8>(EMsg::ActorClose));
				Writer.WriteU32(Guid);
				SendMessage(Connection, Writer);
			}
		}
		D->DriverState->UnregisterGuid(Guid);
	});
}

bool UGameNetDriver::InitListen(UWorld* InWorld, const FURL& ListenURL, FString& Error)
{
	if (InWorld == nullptr)
	{
		Error = TEXT("No world to listen for");
		return false;
	}
	if (!LowLevelListen(ListenURL, Error))
	{
		return false;
	}
	DriverState->bListening = true;
	SetWorld(InWorld);
	if (InWorld->GetNetMode() != NM_DedicatedServer)
	{
		InWorld->SetNetMode(NM_ListenServer);
	}
	UE_LOG(LogNetTraffic, Log, TEXT("%s listening on %s"), *GetClass()->GetName(), *LowLevelGetBoundAddress());
	return true;
}

bool UGameNetDriver::InitConnect(const FURL& ConnectURL, FString& Error)
{
	TUniquePtr<FNetLink> Link = LowLevelConnect(ConnectURL, Error);
	if (!Link)
	{
		return false;
	}
	UGameNetConnection* Connection = NewObject<UGameNetConnection>(this);
	Connection->Driver = this;
	Connection->Link = MoveTemp(Link);
	Connection->RequestURL = ConnectURL;
	ServerConnection = Connection;

	FNetWriter Hello;
	Hello.WriteU8(static_cast<uint8>(EMsg::Hello));
	Hello.WriteU32(FNetworkVersion::GetLocalNetworkVersion());
	Hello.WriteU32(static_cast<uint32>(ConnectURL.Op.Num()));
	for (const FString& Option : ConnectURL.Op)
	{
		Hello.WriteString(Option);
	}
	Hello.WriteString(ConnectURL.Portal);
	// What a busy server can tell this connection by once it turned it away: the proof of its answer,
	// and the account the Join names (given as to the Join: the server asked for one, or this user
	// hosts). A first Hello names none.
	Hello.WriteString(ReturnProof);
	WriteJoiningAccount(Hello, bTryingAgain ? JoiningGameInstance.Get() : nullptr, ConnectURL, bServerAsksForAccount);
	SendMessage(Connection, Hello);
	Connection->Link->Flush();
	return true;
}

bool UGameNetDriver::ConnectAgain(const FURL& ConnectURL, FString& Error)
{
	if (UGameNetConnection* Old = Cast<UGameNetConnection>(ServerConnection))
	{
		Old->Close();
		Old->Link.Reset();
		Old->MarkAsGarbage();
	}
	ServerConnection = nullptr;
	ConnectionError.Empty();
	ConnectionFailureType = ENetworkFailure::ConnectionLost;
	bServerBusy = false;
	bWelcomed = false;
	bTryingAgain = true;
	DriverState->bReportedLoss = false;
	return InitConnect(ConnectURL, Error);
}

TArray<uint8> UGameNetDriver::BusyAnswer(const FString& Proof) const
{
	const UWorld* World = GetWorld();
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	FNetWriter Writer = FailureMessage(ENetworkFailure::FailureReceived, ServerBusyReason);
	Writer.WriteString(Proof);
	Writer.WriteBool(GameMode != nullptr && GameMode->AdmitsOnlyConfirmedAccounts());
	return Writer.GetBytes();
}

void UGameNetDriver::AcceptLink(TUniquePtr<FNetLink> Link)
{
	if (!Link)
	{
		return;
	}
	UGameNetConnection* Connection = NewObject<UGameNetConnection>(this);
	Connection->Driver = this;
	Connection->Link = MoveTemp(Link);
	Connection->State = USOCK_Pending;
	const double Now = FPlatformTime::Seconds();
	Connection->NetState->HelloDeadline = Limits.HelloTimeoutSeconds > 0.0 ? Now + Limits.HelloTimeoutSeconds : 0.0;
	Connection->NetState->JoinDeadline = Limits.HandshakeTimeoutSeconds > 0.0 ? Now + Limits.HandshakeTimeoutSeconds : 0.0;
	ClientConnections.Add(Connection);
	DriverState->Door.Arrive(Connection->NetState->Visit, Connection, Connection->Link->GetAddressGroup());
	DriverState->Door.SayArrival(Connection->LowLevelGetRemoteAddress(true));
}

bool UGameNetDriver::HasJoined(const UGameNetConnection* Connection) const
{
	return Connection != nullptr && Connection->NetState != nullptr && Connection->NetState->bJoined;
}

bool UGameNetDriver::HasSaidHello(const UGameNetConnection* Connection) const
{
	return Connection != nullptr && Connection->NetState != nullptr && Connection->NetState->bHelloReceived;
}

void UGameNetDriver::CloseConnection(UGameNetConnection* Connection, const FString& Reason)
{
	if (Connection != nullptr && Connection->NetState != nullptr && !Connection->NetState->bClosing)
	{
		Connection->NetState->CloseReason = Reason;
		Connection->Close();
	}
}

void UGameNetDriver::Shutdown()
{
	if (DriverState == nullptr)
	{
		return;
	}
	// Links go with the driver: a transport's sockets must not outlive it.
	for (UNetConnection* Connection : ClientConnections)
	{
		if (UGameNetConnection* Game = Cast<UGameNetConnection>(Connection))
		{
			Game->Close();
			Game->Link.Reset();
		}
	}
	ClientConnections.Reset();
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection))
	{
		Server->Close();
		Server->Link.Reset();
	}
	ServerConnection = nullptr;
	LowLevelShutdown();
	DriverState->bListening = false;
	if (DriverState->BoundWorld != nullptr)
	{
		FWorldDelegates::OnWorldPreActorTick.Remove(DriverState->PreTickHandle);
		FWorldDelegates::OnWorldPostActorTick.Remove(DriverState->PostTickHandle);
		FWorldDelegates::OnWorldCleanup.Remove(DriverState->CleanupHandle);
		if (IsValid(DriverState->BoundWorld))
		{
			DriverState->BoundWorld->OnActorDestroyed.Remove(DriverState->DestroyedHandle);
		}
		DriverState->BoundWorld = nullptr;
	}
}

// Incoming --------------------------------------------------------------------------------------

namespace UE::Net::Private
{
	class FDriverAccess
	{
	public:
		static void HandleMessage(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, const TArray<uint8>& Message);
		static void CloseClient(UGameNetDriver* Driver, UGameNetConnection* Connection, const FString& Reason);
		// Slot: the connection's place among this flush's joined connections (INDEX_NONE: outside a
		// flush).
		static void ReplicateActor(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, AActor* Actor, uint32 Guid,
			FSharedActorState* Shared = nullptr, int32 Slot = INDEX_NONE);
		static FSharedActorState& SharedActorOf(FNetDriverState& S, uint32 Guid, AActor* Actor);
		static const FActorVariant& VariantOf(FNetDriverState& S, FSharedActorState& Shared, uint32 Guid, AActor* Actor, bool bOwner, bool bAutonomous);
		// Whether every joined connection of this flush holds the actor as it is now.
		static bool IsHeldByAll(FNetDriverState& S, FSharedActorState& Shared, uint32 Guid, AActor* Actor, const TArray<UGameNetConnection*>& Joined);
		// The actor goes to sleep: the channels of the joined connections but its owner's are kept
		// once for all of them.
		static void PutChannelsToSleep(FNetDriverState& S, uint32 Guid, const FSharedActorState& Shared, const TArray<UGameNetConnection*>& Joined);
		// A connection that joined after the dormant actors slept has them listed, oldest first, to
		// be sent a share a tick (SendCatchUps) rather than all in the tick it joins.
		static void StartCatchUp(FNetDriverState& S, UGameNetConnection* Connection, const TArray<AActor*>& WorldActors);
		static void SendCatchUps(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Joined);
		// A sleeping actor just sent to Connection: its channel joins what is kept for all when it
		// holds the same.
		static void ShareSleepingChannel(FNetDriverState& S, uint32 Guid, UGameNetConnection* Connection);
		// The connection's channel of the actor, its own again when it held the dormant actor
		// through what is kept for all; null when it has none.
		static FGameActorChannel* FindChannel(FNetDriverState& S, UGameNetConnection* Connection, uint32 Guid);
		// The same, to read: what is kept for all stays where it is.
		static const FGameActorChannel* PeekChannel(const FNetDriverState& S, const UGameNetConnection* Connection, uint32 Guid);
		static void HandleActor(UGameNetDriver* Driver, FNetDriverState& S, FNetReader& Reader, bool bOpen);
		static void HandleRpc(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		static void HandleServerControl(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, EMsg Type, FNetReader& Reader);
		// A Hello that passed its checks (its account, when it named one, checked: bVouched when
		// confirmed): welcomed to a place, else told the server is busy.
		static void AdmitHello(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bVouched);
		// A Join: the game mode checks the account it names, then the player logs in.
		static void StartJoin(UGameNetDriver* Driver, UGameNetConnection* Connection, FNetReader& Reader);
		static void FinishJoin(UGameNetDriver* Driver, UGameNetConnection* Connection, const FUniqueNetIdRepl& UniqueId);
		static void CheckJoinDeadline(UGameNetDriver* Driver, UGameNetConnection* Connection);
		// Handles the messages of the connections in turns, one of each a round, from the one after
		// the connection that had the last turn of the last tick, until the tick's budget for all of
		// them is spent. A connection's link is read (once a tick) when all it gave before is handled.
		static void HandleMessagesInTurns(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Connections);
		// Whether the connection has a message to handle, reading its link first when bMayRead and
		// nothing is left.
		static bool HasMessage(UGameNetConnection* Connection, bool& bMayRead);
		// Handles the connection's next message. Message is room for the message's copy.
		static void TakeTurn(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, TArray<uint8>& Message);
		// False once the connection's link is closed and nothing it gave is left.
		static bool IsLinkOpen(const UGameNetConnection* Connection);
		// A message refused from the peer of Connection: one line at most every
		// RefusalLogIntervalSeconds per connection, the refusals in between counted in the next.
		static void LogRefusal(UGameNetDriver* Driver, UNetConnection* Connection, ELogVerbosity::Type Verbosity, const FString& What);
		// The line of the refusals held back, once their interval is over (or at once when bNow).
		static void LogHeldRefusals(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bNow);
		// A name or path a peer sent, cut to what a log line shows of it.
		static FString LoggedName(const UGameNetDriver* Driver, const FString& Name);
		// A call of this side's own code that does not go: one line at most every
		// RefusalLogIntervalSeconds, those in between counted in the next (or, once the interval
		// is over, in a line of their own: LogHeldRefusedCalls).
		static void LogRefusedCall(UGameNetDriver* Driver, FNetDriverState& S, const FString& What);
		static void LogHeldRefusedCalls(UGameNetDriver* Driver, FNetDriverState& S);
	};
}

void UGameNetDriver::TickDispatch(float DeltaTime)
{
	(void)DeltaTime;
	if (DriverState == nullptr)
	{
		return;
	}
	ReadDriverLimits();
	LowLevelTick();
	FNetDriverState& S = *DriverState;
	S.ReadLimits = FNetReadLimits::FromSettings();
	FDriverAccess::LogHeldRefusedCalls(this, S);
	S.RetryDeadline = Limits.MaxMessageSecondsPerTick > 0.0 ? FPlatformTime::Seconds() + Limits.MaxMessageSecondsPerTick : 0.0;
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection))
	{
		// Values that waited for objects that came last tick are read before new messages.
		S.SweepHeld();
		S.RetryPendingReferences();
		S.RunClientNotifies();
		FDriverAccess::HandleMessagesInTurns(this, S, {Server});
		if (ServerConnection != Server)
		{
			return;
		}
		const bool bOpen = FDriverAccess::IsLinkOpen(Server);
		FDriverAccess::LogHeldRefusals(this, Server, false);
		if (!bOpen && !S.bReportedLoss)
		{
			S.bReportedLoss = true;
			Server->State = USOCK_Closed;
			if (ConnectionError.IsEmpty())
			{
				ConnectionError = bWelcomed ? TEXT("The connection to the server was lost") : TEXT("Could not connect to the server");
				ConnectionFailureType = bWelcomed ? ENetworkFailure::ConnectionLost : ENetworkFailure::PendingConnectionFailure;
			}
			UWorld* W = GetWorld();
			if (W != nullptr && GEngine != nullptr)
			{
				GEngine->BroadcastNetworkFailure(W, this, ConnectionFailureType, ConnectionError);
			}
		}
		return;
	}
	TArray<UGameNetConnection*> Connections;
	for (UNetConnection* Base : ClientConnections)
	{
		if (UGameNetConnection* Connection = Cast<UGameNetConnection>(Base))
		{
			Connections.Add(Connection);
		}
	}
	FDriverAccess::HandleMessagesInTurns(this, S, Connections);
	S.Door.Tick();
	for (UGameNetConnection* Connection : Connections)
	{
		const bool bOpen = FDriverAccess::IsLinkOpen(Connection);
		FDriverAccess::LogHeldRefusals(this, Connection, false);
		FDriverAccess::CheckJoinDeadline(this, Connection);
		if (!bOpen || Connection->NetState->bClosing)
		{
			const FString& Reason = Connection->NetState->CloseReason;
			FDriverAccess::CloseClient(this, Connection, !Reason.IsEmpty() ? Reason : bOpen ? FString(TEXT("closed by the server")) : FString(TEXT("the client went away")));
		}
	}
}

void FDriverAccess::HandleMessagesInTurns(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Connections)
{
	const int32 Num = Connections.Num();
	if (Num == 0)
	{
		return;
	}
	// A turn earns this much (microseconds); a message that takes longer costs its connection the
	// turns it took.
	constexpr int64 Quantum = 1000;
	const auto Microseconds = [](double Seconds) { return int64(FMath::RoundToDouble(Seconds * 1e6)); };
	const double Budget = Driver->GetLimits().MaxMessageSecondsPerTick;
	const double Start = FPlatformTime::Seconds();
	const int32 Last = Connections.Find(S.LastTurn.Get());
	const int32 First = Last != INDEX_NONE ? (Last + 1) % Num : 0;
	// Per connection: whether its link may still be read this tick, and whether it is done.
	TArray<bool> MayRead;
	MayRead.Init(true, Num);
	TArray<bool> Done;
	Done.Init(false, Num);
	TArray<uint8> Message;
	for (bool bAny = true; bAny;)
	{
		bAny = false;
		bool bHandled = false;
		int64 MostCredit = MIN_int64;
		for (int32 Step = 0; Step < Num; ++Step)
		{
			const int32 Index = (First + Step) % Num;
			UGameNetConnection* Connection = Connections[Index];
			FNetConnectionState& CS = *Connection->NetState;
			if (Done[Index])
			{
				continue;
			}
			// Reading the link is part of the connection's turn.
			const double TurnStart = FPlatformTime::Seconds();
			if (!HasMessage(Connection, MayRead[Index]))
			{
				CS.TurnCredit -= Microseconds(FPlatformTime::Seconds() - TurnStart);
				Done[Index] = true;
				continue;
			}
			bAny = true;
			CS.TurnCredit = FMath::Min(CS.TurnCredit + Quantum, Quantum);
			if (CS.TurnCredit <= 0)
			{
				// It still pays for what its last messages took.
				MostCredit = FMath::Max(MostCredit, CS.TurnCredit);
				continue;
			}
			TakeTurn(Driver, S, Connection, Message);
			CS.TurnCredit -= Microseconds(FPlatformTime::Seconds() - TurnStart);
			bHandled = true;
			if (!Driver->IsServer() && Driver->ServerConnection != Connection)
			{
				// The client's driver let go of its connection (a failure ended the game).
				return;
			}
			S.LastTurn = Connection;
			if (Budget > 0.0 && FPlatformTime::Seconds() - Start >= Budget)
			{
				return;
			}
		}
		if (bAny && !bHandled)
		{
			// Every connection with a message still pays: the rounds until the first of them has
			// paid go at once.
			const int64 Rounds = -MostCredit / Quantum;
			for (int32 Index = 0; Index < Num; ++Index)
			{
				if (!Done[Index])
				{
					Connections[Index]->NetState->TurnCredit += Rounds * Quantum;
				}
			}
		}
	}
}

bool FDriverAccess::HasMessage(UGameNetConnection* Connection, bool& bMayRead)
{
	FNetConnectionState& CS = *Connection->NetState;
	if (CS.bClosing)
	{
		return false;
	}
	if (CS.Inbox.IsEmpty())
	{
		if (!bMayRead)
		{
			return false;
		}
		bMayRead = false;
		CS.Inbox.Empty();
		CS.bLinkOpen = Connection->Link && Connection->Link->Receive(CS.Inbox);
	}
	return !CS.Inbox.IsEmpty();
}

void FDriverAccess::TakeTurn(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, TArray<uint8>& Message)
{
	FNetConnectionState& CS = *Connection->NetState;
	const uint8* Data = nullptr;
	int32 Num = 0;
	if (!CS.Inbox.Take(Data, Num))
	{
		return;
	}
	// A copy: handling a message may close the connection and empty its inbox.
	Message.Reset();
	Message.Append(Data, Num);
	if (CS.Inbox.IsEmpty())
	{
		CS.Inbox.Empty();
	}
	HandleMessage(Driver, S, Connection, Message);
}

bool FDriverAccess::IsLinkOpen(const UGameNetConnection* Connection)
{
	const FNetConnectionState& CS = *Connection->NetState;
	return CS.bLinkOpen || (!CS.Inbox.IsEmpty() && !CS.bClosing);
}

FString FDriverAccess::LoggedName(const UGameNetDriver* Driver, const FString& Name)
{
	const int32 Max = Driver->GetLimits().MaxLoggedNameChars;
	return Max > 0 && Name.Len() > Max ? FString::Printf(TEXT("%s... (%d characters)"), *Name.Left(Max), Name.Len()) : Name;
}

void FDriverAccess::LogRefusal(UGameNetDriver* Driver, UNetConnection* Connection, ELogVerbosity::Type Verbosity, const FString& What)
{
	++Driver->DriverState->RefusedMessages;
	UGameNetConnection* Game = Cast<UGameNetConnection>(Connection);
	FNetConnectionState* CS = Game != nullptr ? Game->NetState : nullptr;
	const double Now = FPlatformTime::Seconds();
	if (CS != nullptr && Driver->GetLimits().RefusalLogIntervalSeconds > 0.0 && CS->RefusalLoggedAt >= 0.0 && Now - CS->RefusalLoggedAt < Driver->GetLimits().RefusalLogIntervalSeconds)
	{
		++CS->UnloggedRefusals;
		return;
	}
	const FString Peer = Game != nullptr ? Game->LowLevelGetRemoteAddress(true) : FString();
	const FString Earlier = CS != nullptr && CS->UnloggedRefusals > 0 ? FString::Printf(TEXT(" (%d more refused before it)"), CS->UnloggedRefusals) : FString();
	if (Verbosity == ELogVerbosity::Log)
	{
		UE_LOG(LogNetTraffic, Log, TEXT("From %s: %s%s"), *Peer, *What, *Earlier);
	}
	else
	{
		UE_LOG(LogNetTraffic, Warning, TEXT("From %s: %s%s"), *Peer, *What, *Earlier);
	}
	if (CS != nullptr)
	{
		CS->RefusalLoggedAt = Now;
		CS->UnloggedRefusals = 0;
	}
}

void FDriverAccess::LogHeldRefusals(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bNow)
{
	FNetConnectionState& CS = *Connection->NetState;
	const double Now = FPlatformTime::Seconds();
	if (CS.UnloggedRefusals == 0 || (!bNow && Now - CS.RefusalLoggedAt < Driver->GetLimits().RefusalLogIntervalSeconds))
	{
		return;
	}
	UE_LOG(LogNetTraffic, Warning, TEXT("From %s: %d more messages were refused in the last %.1f seconds"), *Connection->LowLevelGetRemoteAddress(true),
		CS.UnloggedRefusals, Now - CS.RefusalLoggedAt);
	CS.RefusalLoggedAt = Now;
	CS.UnloggedRefusals = 0;
}

void FDriverAccess::LogRefusedCall(UGameNetDriver* Driver, FNetDriverState& S, const FString& What)
{
	const double Now = FPlatformTime::Seconds();
	const double Interval = Driver->GetLimits().RefusalLogIntervalSeconds;
	if (Interval > 0.0 && S.RefusedCallLoggedAt >= 0.0 && Now - S.RefusedCallLoggedAt < Interval)
	{
		++S.UnloggedRefusedCalls;
		return;
	}
	const FString Earlier = S.UnloggedRefusedCalls > 0 ? FString::Printf(TEXT(" (%d more calls were not processed before it)"), S.UnloggedRefusedCalls) : FString();
	UE_LOG(LogNetTraffic, Warning, TEXT("%s%s"), *What, *Earlier);
	S.RefusedCallLoggedAt = Now;
	S.UnloggedRefusedCalls = 0;
}

void FDriverAccess::LogHeldRefusedCalls(UGameNetDriver* Driver, FNetDriverState& S)
{
	const double Now = FPlatformTime::Seconds();
	if (S.UnloggedRefusedCalls == 0 || Now - S.RefusedCallLoggedAt < Driver->GetLimits().RefusalLogIntervalSeconds)
	{
		return;
	}
	UE_LOG(LogNetTraffic, Warning, TEXT("%d more calls were not processed in the last %.1f seconds"), S.UnloggedRefusedCalls, Now - S.RefusedCallLoggedAt);
	S.RefusedCallLoggedAt = Now;
	S.UnloggedRefusedCalls = 0;
}

void FDriverAccess::CloseClient(UGameNetDriver* Driver, UGameNetConnection* Connection, const FString& Reason)
{
	if (!Driver->ClientConnections.Contains(Connection))
	{
		return;
	}
	Driver->DriverState->Door.SayDeparture(Connection->LowLevelGetRemoteAddress(true), Reason, Connection->NetState->bJoined);
	Driver->ClientConnections.Remove(Connection);
	Connection->Close();
	APlayerController* PC = Connection->PlayerController;
	UWorld* World = Driver->GetWorld();
	(void)World;
	if (PC != nullptr && IsValid(PC))
	{
		// Destroying the controller logs the player out of the game mode.
		PC->Player = nullptr;
		PC->NetConnection = nullptr;
		PC->Destroy();
	}
	Connection->PlayerController = nullptr;
	Connection->OwningActor = nullptr;
	LogHeldRefusals(Driver, Connection, true);
	Connection->NetState->Channels.Reset();
	Connection->NetState->Inbox.Empty();
	Connection->Link.Reset();
	Connection->MarkAsGarbage();
}

void FDriverAccess::CheckJoinDeadline(UGameNetDriver* Driver, UGameNetConnection* Connection)
{
	FNetConnectionState& CS = *Connection->NetState;
	const double Now = FPlatformTime::Seconds();
	if (CS.bJoined || CS.bClosing)
	{
		return;
	}
	if (!CS.bHelloReceived && CS.HelloDeadline > 0.0 && Now > CS.HelloDeadline)
	{
		CS.CloseReason = FString::Printf(TEXT("it sent no Hello within %.0f seconds"), Driver->GetLimits().HelloTimeoutSeconds);
	}
	else if (CS.JoinDeadline <= 0.0 || Now <= CS.JoinDeadline)
	{
		return;
	}
	else if (CS.bJoinRequested && Driver->DriverState->Door.IsChecking(CS.Visit))
	{
		// The client joined in time; the server's own check of its account ends here, unconfirmed. A
		// check still waiting for its turn is never started; one running was given the same time: its
		// request ends now on its own, and says why.
		UE_LOG(LogNetTraffic, Log, TEXT("The account check of %s did not end by its login deadline; it logs in without a confirmed account"),
			*Connection->LowLevelGetRemoteAddress(true));
		if (Driver->DriverState->Door.IsWaiting(CS.Visit))
		{
			Driver->DriverState->Door.EndCheck(CS.Visit);
		}
		FinishJoin(Driver, Connection, FUniqueNetIdRepl());
		return;
	}
	else
	{
		CS.CloseReason = FString::Printf(TEXT("it did not join within %.0f seconds"), Driver->GetLimits().HandshakeTimeoutSeconds);
	}
	SendFailure(Connection, ENetworkFailure::ConnectionTimeout, TEXT("The server closed the connection: the login took too long"));
	Connection->Close();
}

void FDriverAccess::HandleMessage(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, const TArray<uint8>& Message)
{
	FNetReader Reader(Message, S.ReadLimits);
	S.ReadMissing.Reset();
	const EMsg Type = static_cast<EMsg>(Reader.ReadU8());
	if (Reader.IsError())
	{
		return;
	}
	if (Driver->IsServer())
	{
		if (Type == EMsg::Rpc)
		{
			if (Connection->NetState->bJoined)
			{
				HandleRpc(Driver, S, Connection, Reader);
				return;
			}
			// Nothing of a client that has not joined takes calls: a peer that calls before it
			// joins is no viewer, and its calls would only hold the server's time and memory.
			Connection->NetState->CloseReason = TEXT("it made a call before it joined");
			Connection->Close();
			return;
		}
		HandleServerControl(Driver, S, Connection, Type, Reader);
		return;
	}
	switch (Type)
	{
	case EMsg::Welcome:
	{
		const FString MapPath = Reader.ReadString();
		// A server of an earlier build says nothing of accounts.
		const bool bAsksForAccount = !Reader.AtEnd() && Reader.ReadBool();
		if (!Reader.IsError())
		{
			Driver->ServerMapPath = MapPath;
			Driver->bServerAsksForAccount = bAsksForAccount;
			Driver->bWelcomed = true;
		}
		break;
	}
	case EMsg::Failure:
	{
		const uint8 FailureType = Reader.ReadU8();
		const FString Text = Reader.ReadString();
		if (Reader.IsError())
		{
			LogRefusal(Driver, Connection, ELogVerbosity::Warning, TEXT("a malformed failure message was ignored"));
			break;
		}
		Driver->ConnectionFailureType = FailureType <= ENetworkFailure::NetChecksumMismatch ? static_cast<ENetworkFailure::Type>(FailureType) : ENetworkFailure::FailureReceived;
		Driver->ConnectionError = Text.IsEmpty() ? FString(TEXT("The server refused the connection")) : Text;
		if (Text == ServerBusyReason)
		{
			// Turned away for want of room, before or after a Welcome: what the next Hello shows (an
			// earlier build's answer has none).
			Driver->bServerBusy = true;
			Driver->ReturnProof = Reader.AtEnd() ? FString() : Reader.ReadString();
			Driver->bServerAsksForAccount = !Reader.AtEnd() && Reader.ReadBool();
			if (Reader.IsError() || Driver->ReturnProof.Len() > MaxReturnProofChars)
			{
				Driver->ReturnProof.Empty();
				Driver->bServerAsksForAccount = Driver->bServerAsksForAccount && !Reader.IsError();
			}
		}
		UE_LOG(LogNetTraffic, Warning, TEXT("The server refused the connection: %s"), *LoggedName(Driver, Driver->ConnectionError));
		if (Driver->GetWorld() != nullptr && GEngine != nullptr && !S.bReportedLoss)
		{
			// A world's connection closed as busy is tried again; the failure is told once its tries are spent.
			S.bReportedLoss = true;
			if (!Driver->bServerBusy || !Driver->TryAgainAfterBusyClose())
			{
				GEngine->BroadcastNetworkFailure(Driver->GetWorld(), Driver, Driver->ConnectionFailureType, Driver->ConnectionError);
			}
		}
		break;
	}
	case EMsg::ActorOpen:
	case EMsg::ActorUpdate:
		if (Driver->GetWorld() != nullptr)
		{
			HandleActor(Driver, S, Reader, Type == EMsg::ActorOpen);
		}
		break;
	case EMsg::ActorClose:
	{
		const uint32 Guid = Reader.ReadU32();
		if (AActor* Actor = Cast<AActor>(S.FindByGuid(Guid)))
		{
			Actor->Destroy(true);
		}
		S.UnregisterGuid(Guid);
		break;
	}
	case EMsg::Rpc:
		if (Driver->GetWorld() != nullptr)
		{
			HandleRpc(Driver, S, Connection, Reader);
		}
		break;
	default:
		LogRefusal(Driver, Connection, ELogVerbosity::Warning, FString::Printf(TEXT("unknown message %d"), static_cast<int32>(Type)));
		break;
	}
	S.RetryPendingReferences();
	S.RunClientNotifies();
}

namespace
{
	// The options and portal of a Hello; false (with nothing more read) at the first that goes past
	// the driver's caps.
	bool ReadLoginOptions(const UGameNetDriver& Driver, FNetReader& Reader, TArray<FString>& Options, FString& Portal)
	{
		const auto Within = [](int32 Value, int32 Max) { return Max <= 0 || Value <= Max; };
		const int32 NumOptions = Reader.ReadCount(4);
		if (!Within(NumOptions, Driver.GetLimits().MaxLoginOptions))
		{
			return false;
		}
		for (int32 I = 0; I < NumOptions && !Reader.IsError(); ++I)
		{
			Options.Add(Reader.ReadString());
			if (!Within(Options.Last().Len(), Driver.GetLimits().MaxLoginOptionChars))
			{
				return false;
			}
		}
		Portal = Reader.ReadString();
		return Within(Portal.Len(), Driver.GetLimits().MaxLoginOptionChars);
	}

	const TCHAR* const AddressFullError = TEXT("Server full for this address.");
	const TCHAR* const AccountRequiredError = TEXT("This server admits only players whose account it can confirm.");
	const TCHAR* const AccountElsewhereError = TEXT("Your account joined this server from another connection.");

	// Whether the players joined from the connection's address (its group) already fill the
	// driver's cap for one address.
	bool IsAddressFull(const UGameNetDriver& Driver, const UGameNetConnection& Connection)
	{
		const FString Group = Connection.Link ? Connection.Link->GetAddressGroup() : FString();
		if (Driver.GetLimits().MaxPlayersPerAddress <= 0 || Group.IsEmpty())
		{
			return false;
		}
		int32 Joined = 0;
		for (UNetConnection* Base : Driver.ClientConnections)
		{
			const UGameNetConnection* Other = Cast<UGameNetConnection>(Base);
			if (Other != nullptr && Other != &Connection && Other->NetState->bJoined && Other->Link && Other->Link->GetAddressGroup() == Group)
			{
				++Joined;
			}
		}
		return Joined >= Driver.GetLimits().MaxPlayersPerAddress;
	}

	// What starts the game mode's check of the account a Hello or Join of Connection names, when its
	// turn at the door comes, with the time its login has left then.
	FAdmissionDoor::FStartCheck StartCheckOf(UGameNetDriver* Driver, UGameNetConnection* Connection, const FJoiningAccount& Account)
	{
		return [Driver, Connection, Id = Account.Id, Token = Account.Token](FAdmissionDoor::FOnChecked OnChecked) -> TFunction<void()> {
			UWorld* World = Driver->GetWorld();
			AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
			if (GameMode == nullptr)
			{
				OnChecked(FUniqueNetIdRepl());
				return TFunction<void()>();
			}
			const double Deadline = Connection->NetState->JoinDeadline;
			const double TimeLimit = Deadline > 0.0 ? FMath::Max(Deadline - FPlatformTime::Seconds(), 0.001) : 0.0;
			return GameMode->CheckJoiningAccount(Id, Token, TimeLimit, MoveTemp(OnChecked));
		};
	}
}

void FDriverAccess::HandleServerControl(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, EMsg Type, FNetReader& Reader)
{
	UWorld* World = Driver->GetWorld();
	FNetConnectionState& CS = *Connection->NetState;
	// The door's lines of refused Hellos: one an interval, with the count since the last.
	FAdmissionDoor& Door = S.Door;
	if (Type == EMsg::Hello && !CS.bHelloReceived)
	{
		CS.bHelloReceived = true;
		const uint32 RemoteVersion = Reader.ReadU32();
		TArray<FString> Options;
		FString Portal;
		const bool bWithinCaps = ReadLoginOptions(*Driver, Reader, Options, Portal);
		if (Reader.IsError())
		{
			CS.bClosing = true;
			return;
		}
		const uint32 LocalVersion = FNetworkVersion::GetLocalNetworkVersion();
		if (!FNetworkVersion::IsNetworkCompatible(LocalVersion, RemoteVersion))
		{
			Door.SayRefusal(ELogVerbosity::Warning, FString::Printf(TEXT("Refused a client of network version %u (this server: %u)"), RemoteVersion, LocalVersion));
			SendFailure(Connection, RemoteVersion < LocalVersion ? ENetworkFailure::OutdatedClient : ENetworkFailure::OutdatedServer,
				FString::Printf(TEXT("Incompatible network version: client %u, server %u"), RemoteVersion, LocalVersion));
			Connection->Close();
			return;
		}
		if (!bWithinCaps)
		{
			Door.SayRefusal(ELogVerbosity::Warning, FString::Printf(TEXT("Refused a client whose login has more than %d options or one of more than %d characters"),
				Driver->GetLimits().MaxLoginOptions, Driver->GetLimits().MaxLoginOptionChars));
			SendFailure(Connection, ENetworkFailure::FailureReceived, TEXT("The login has too many options or too long a one"));
			Connection->Close();
			return;
		}
		FURL URL;
		URL.Op = Options;
		URL.Portal = Portal;
		URL.Host = Connection->LowLevelGetRemoteAddress(false);
		Connection->RequestURL = URL;
		FString Error;
		AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
		if (GameMode != nullptr)
		{
			FUniqueNetIdRepl UniqueId;
			GameMode->PreLogin(JoinOptions(Options), URL.Host, UniqueId, Error);
		}
		if (Error.IsEmpty() && IsAddressFull(*Driver, *Connection))
		{
			Error = AddressFullError;
		}
		if (!Error.IsEmpty())
		{
			Door.SayRefusal(ELogVerbosity::Log, TEXT("PreLogin refused a client: ") + Error);
			SendFailure(Connection, ENetworkFailure::FailureReceived, Error);
			Connection->Close();
			return;
		}
		// What the newcomer shows beside its Hello (a client of an earlier build shows nothing): the
		// proof of an earlier busy answer, and an account, checked now as a Join's would be.
		FJoiningAccount Account;
		if (!Reader.AtEnd())
		{
			// A proof longer than any this side hands out is none, and is not kept.
			CS.HelloProof = Reader.ReadString();
			CS.HelloProof = CS.HelloProof.Len() <= MaxReturnProofChars ? CS.HelloProof : FString();
			if (!ReadJoiningAccount(Reader, Account))
			{
				Door.SayRefusal(ELogVerbosity::Warning, TEXT("A client's Hello could not be read; closing its connection"));
				Connection->Close();
				return;
			}
		}
		if (!CS.bLinkOpen)
		{
			// Its peer went with its Hello: nothing is started for it, and it closes this tick, its
			// messages after the Hello unread (a Join there would log in without a place).
			CS.bClosing = true;
			return;
		}
		// The door answers the check while the connection is there (it leaves the door when it closes,
		// its check cancelled).
		const bool bNamesAccount = GameMode != nullptr && !Account.Id.IsEmpty();
		if (!bNamesAccount || !Door.CheckAtHello(CS.Visit, StartCheckOf(Driver, Connection, Account), [Driver, Connection](const FUniqueNetIdRepl& UniqueId) {
				Connection->NetState->bHelloAccountChecked = true;
				Connection->NetState->HelloAccountId = UniqueId.IsValid() ? UniqueId.ToString() : FString();
				AdmitHello(Driver, Connection, UniqueId.IsValid());
			}))
		{
			AdmitHello(Driver, Connection, false);
		}
		return;
	}
	// A Join follows the Welcome: while the Hello's account is checked the connection holds no place.
	if (Type == EMsg::Join && CS.bHelloReceived && !Door.IsChecking(CS.Visit) && !CS.bJoinRequested)
	{
		StartJoin(Driver, Connection, Reader);
		return;
	}
	Door.SayRefusal(ELogVerbosity::Warning, FString::Printf(TEXT("Unexpected message %d from a client; closing its connection"), static_cast<int32>(Type)));
	Connection->Close();
}

void FDriverAccess::AdmitHello(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bVouched)
{
	FNetConnectionState& CS = *Connection->NetState;
	if (CS.bClosing || !Connection->Link)
	{
		return;
	}
	if (bVouched)
	{
		// One place for one account: a newer Hello of it takes the place of the one before.
		const TArray<UNetConnection*> Connections = Driver->ClientConnections;
		for (UNetConnection* Base : Connections)
		{
			UGameNetConnection* Other = Cast<UGameNetConnection>(Base);
			if (Other != nullptr && Other != Connection && !Other->NetState->bJoined && Other->NetState->bHelloAccountChecked &&
				Other->NetState->HelloAccountId == CS.HelloAccountId)
			{
				SendFailure(Other, ENetworkFailure::FailureReceived, AccountElsewhereError);
				Driver->CloseConnection(Other, TEXT("its account said its Hello again from another connection"));
			}
		}
	}
	FAdmissionDoor& Door = Driver->DriverState->Door;
	FAdmissionVisit* GivesWay = nullptr;
	FString GiveWayProof;
	FString Proof;
	if (!Door.TakePlace(CS.Visit, bVouched, CS.HelloProof, GivesWay, GiveWayProof, Proof))
	{
		if (Connection->Link->IsOpen())
		{
			Connection->Link->Send(Driver->BusyAnswer(Proof), true);
		}
		Door.SayTurnedAway(Connection->LowLevelGetRemoteAddress(true), TEXT("and none gives way"));
		Driver->CloseConnection(Connection, TEXT("the server had no place for it (told the server is busy)"));
		return;
	}
	if (UGameNetConnection* Guest = GivesWay != nullptr ? GivesWay->GetConnection() : nullptr)
	{
		const FString Why = GivesWay->GetStanding() < CS.Visit.GetStanding()
			? FString(TEXT("a newcomer that showed more took its place (told the server is busy)"))
			: FString::Printf(TEXT("it had not joined %.0f s after it took its place, and a newcomer took it (told the server is busy)"), Door.Limits.FairJoinSeconds);
		if (Guest->Link)
		{
			Guest->Link->Send(Driver->BusyAnswer(GiveWayProof), true);
		}
		Driver->CloseConnection(Guest, Why);
	}
	const UWorld* World = Driver->GetWorld();
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	FNetWriter Welcome;
	Welcome.WriteU8(static_cast<uint8>(EMsg::Welcome));
	Welcome.WriteString(World ? World->GetMapPath() : FString());
	Welcome.WriteBool(GameMode != nullptr && GameMode->AdmitsOnlyConfirmedAccounts());
	SendMessage(Connection, Welcome);
}

void FDriverAccess::StartJoin(UGameNetDriver* Driver, UGameNetConnection* Connection, FNetReader& Reader)
{
	Connection->NetState->bJoinRequested = true;
	FJoiningAccount Account;
	if (!ReadJoiningAccount(Reader, Account))
	{
		Driver->DriverState->Door.SayRefusal(ELogVerbosity::Warning, TEXT("A client's Join could not be read; closing its connection"));
		Connection->Close();
		return;
	}
	UWorld* World = Driver->GetWorld();
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	FNetConnectionState& CS = *Connection->NetState;
	const double Now = FPlatformTime::Seconds();
	if (CS.JoinDeadline > 0.0 && Now > CS.JoinDeadline)
	{
		// Too late: the deadline refuses it.
		return;
	}
	if (CS.bHelloAccountChecked)
	{
		// The Hello's account was checked already: the player logs in with what that check gave.
		FinishJoin(Driver, Connection, CS.HelloAccountId.IsEmpty() ? FUniqueNetIdRepl() : FUniqueNetIdRepl(CS.HelloAccountId));
		return;
	}
	if (GameMode == nullptr || Account.Id.IsEmpty())
	{
		FinishJoin(Driver, Connection, FUniqueNetIdRepl());
		return;
	}
	// The check may answer frames later (or wait for its turn at the door first); it has until the
	// login deadline (which ends it unconfirmed when it has not answered), and ends with the
	// connection when that goes first.
	Driver->DriverState->Door.CheckAtJoin(CS.Visit, StartCheckOf(Driver, Connection, Account),
		[Driver, Connection](const FUniqueNetIdRepl& UniqueId) { FinishJoin(Driver, Connection, UniqueId); });
}

void FDriverAccess::FinishJoin(UGameNetDriver* Driver, UGameNetConnection* Connection, const FUniqueNetIdRepl& UniqueId)
{
	FNetConnectionState& CS = *Connection->NetState;
	UWorld* World = Driver->GetWorld();
	if (CS.bJoined || CS.bClosing || !Connection->Link)
	{
		return;
	}
	FString Error;
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	if (IsAddressFull(*Driver, *Connection))
	{
		Error = AddressFullError;
	}
	else if (GameMode != nullptr && GameMode->AdmitsOnlyConfirmedAccounts() && !UniqueId.IsValid())
	{
		Error = AccountRequiredError;
	}
	if (Error.IsEmpty() && UniqueId.IsValid())
	{
		// One player per account: a second login takes the first one's place (a viewer whose
		// connection broke comes back before the server sees the old one go), and one account's
		// logins from many connections hold one place, not many.
		const TArray<UNetConnection*> Connections = Driver->ClientConnections;
		for (UNetConnection* Base : Connections)
		{
			UGameNetConnection* Other = Cast<UGameNetConnection>(Base);
			if (Other != nullptr && Other != Connection && Other->NetState->bJoined && Other->NetState->AccountId == UniqueId.ToString())
			{
				UE_LOG(LogNetTraffic, Log, TEXT("The account %s logged in again from %s; its player from %s gives way"), *LoggedName(Driver, UniqueId.ToString()),
					*Connection->LowLevelGetRemoteAddress(true), *Other->LowLevelGetRemoteAddress(true));
				SendFailure(Other, ENetworkFailure::FailureReceived, AccountElsewhereError);
				CloseClient(Driver, Other, TEXT("its account logged in again from another connection"));
			}
		}
	}
	APlayerController* PC =
		World && Error.IsEmpty() ? World->SpawnPlayActor(Connection, ROLE_AutonomousProxy, Connection->RequestURL, UniqueId.ToString(), Error) : nullptr;
	if (PC == nullptr)
	{
		if (Error.IsEmpty())
		{
			Error = TEXT("Login failed");
		}
		// Said as the door says a refused Hello: a line an interval, counting the others.
		Driver->DriverState->Door.SayRefusal(ELogVerbosity::Log, TEXT("Login refused a client: ") + Error);
		SendFailure(Connection, ENetworkFailure::FailureReceived, Error);
		Connection->Close();
		return;
	}
	PC->NetConnection = Connection;
	Connection->OwningActor = PC;
	Connection->State = USOCK_Open;
	CS.bJoined = true;
	Driver->DriverState->Door.Joined(CS.Visit);
	CS.AccountId = UniqueId.ToString();
	UE_LOG(LogNetTraffic, Log, TEXT("Join succeeded: %s"), *PC->GetName());
}

namespace
{
	// A class the server may have this side build: an actor, a component or an object that says it
	// replicates (as sub-objects of an actor), and one that can have objects at all. Worlds, game
	// instances, classes and the like are never built for a peer.
	bool IsReplicatedClass(UClass* Class)
	{
		// Reflection types are never made for a peer, nor is their default object asked.
		if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated) || Class->IsChildOf(UField::StaticClass()))
		{
			return false;
		}
		if (Class->IsChildOf(AActor::StaticClass()) || Class->IsChildOf(UActorComponent::StaticClass()))
		{
			return true;
		}
		const UObject* Default = Class->GetDefaultObject();
		return Default != nullptr && Default->IsSupportedForNetworking();
	}

	// Whether a class's own declarations name something it replicates: a replicated property or a
	// remote call.
	bool DeclaresReplication(const UClass* Class)
	{
		for (const FProperty* Property : Class->GetOwnProperties())
		{
			if (Property->HasAnyPropertyFlags(CPF_Net))
			{
				return true;
			}
		}
		for (const TPair<FName, UFunction*>& Function : Class->GetOwnFunctions())
		{
			if (Function.Value != nullptr && Function.Value->HasAnyFunctionFlags(FUNC_Net))
			{
				return true;
			}
		}
		return false;
	}

	// An actor class meant to come from a server: the class, or a class of the game it derives
	// from, declares what it replicates or says that servers replicate it (meta ServerReplicated,
	// for a class that only switches replication on). The engine's framework classes count for
	// themselves only: what they declare (an actor's owner and movement, a pawn's controller, a
	// character's moves) every actor, pawn or character has, so it says nothing of a game class
	// below them. A class of this machine alone (a game mode, a HUD, a camera manager, a pawn that
	// renders this machine's frames to files and quits) declares none, whether or not it may switch
	// replication on. Decided from the reflection alone: no default object is made for a refused one.
	bool IsServerReplicatedActorClass(const UClass* Class)
	{
		const UObject* EnginePackage = AActor::StaticClass()->GetOutermost();
		for (const UClass* Current = Class; Current != nullptr; Current = Current->GetSuperClass())
		{
			if (Current != Class && Current->GetOutermost() == EnginePackage)
			{
				return false;
			}
			if (DeclaresReplication(Current) || Current->HasMetaData(TEXT("ServerReplicated")))
			{
				return true;
			}
		}
		return false;
	}

	// A class a sub-object of an actor may have: a component or an object that replicates, never an
	// actor (an actor lives in a level and is opened on its own).
	bool IsSubobjectClass(UClass* Class)
	{
		return !Class->IsChildOf(AActor::StaticClass()) && IsReplicatedClass(Class);
	}
}

void FDriverAccess::HandleActor(UGameNetDriver* Driver, FNetDriverState& S, FNetReader& Reader, bool bOpen)
{
	UWorld* World = Driver->GetWorld();
	const uint32 Guid = Reader.ReadU32();
	AActor* Actor = nullptr;
	bool bSpawned = false;
	if (bOpen)
	{
		const FString ClassPath = Reader.ReadString();
		const FString StablePath = Reader.ReadString();
		const uint8 Role = Reader.ReadU8();
		const FVector Location = ReadVector(Reader);
		const FRotator Rotation = ReadRotator(Reader);
		const FVector Scale = ReadVector(Reader);
		if (Reader.IsError())
		{
			return;
		}
		UClass* Class = Cast<UClass>(FindByFullPath(ClassPath, UClass::StaticClass()));
		if (Class == nullptr || !Class->IsChildOf(AActor::StaticClass()) || !IsReplicatedClass(Class))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, TEXT("an actor of unknown class ") + LoggedName(Driver, ClassPath));
			return;
		}
		if (!IsServerReplicatedActorClass(Class))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
				FString::Printf(TEXT("an actor of class %s was refused: it declares nothing a server replicates"), *LoggedName(Driver, ClassPath)));
			return;
		}
		if (AActor* Existing = Cast<AActor>(S.FindByGuid(Guid)))
		{
			Actor = Existing;
		}
		else if (!StablePath.IsEmpty())
		{
			Actor = Cast<AActor>(FNetDriverState::FindRelative(World, StablePath));
		}
		if (Actor == nullptr && !S.FitsServerActors(S.ExpectedServerActorBytes(Class)))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
				FString::Printf(TEXT("an actor of class %s was refused: the server's actors hold %lld bytes here, and MaxServerActorBytes is %lld"),
					*LoggedName(Driver, ClassPath), static_cast<long long>(S.ServerActorBytes), static_cast<long long>(Driver->GetLimits().MaxServerActorBytes)));
			return;
		}
		if (Actor == nullptr)
		{
			FActorSpawnParameters Params;
			Params.bDeferConstruction = true;
			Params.bNoFail = true;
			Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
			const FTransform Transform(Rotation, IsFinite(Location) ? Location : FVector::ZeroVector, IsFinite(Scale) ? Scale : FVector::OneVector);
			Actor = World->SpawnActor(Class, &Transform, Params);
			if (Actor == nullptr)
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, TEXT("could not spawn the replicated actor of class ") + LoggedName(Driver, ClassPath));
				return;
			}
			bSpawned = true;
			Actor->bAwaitingNetInit = true;
			S.ApplyServerRole(Actor, Guid, Role);
			Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
			Actor->FinishSpawning(Transform);
			if (IsValid(Actor))
			{
				S.ChargeServerActor(Actor);
			}
		}
		else
		{
			S.ApplyServerRole(Actor, Guid, Role);
			Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
		}
		if (!IsValid(Actor))
		{
			return;
		}
		S.RegisterGuid(Guid, Actor);
	}
	else
	{
		Actor = Cast<AActor>(S.FindByGuid(Guid));
		if (Actor == nullptr)
		{
			return;
		}
	}

	Actor->PreNetReceive();
	const uint8 Flags = Reader.ReadU8();
	if (Flags & BodyHasRole)
	{
		const uint8 Role = Reader.ReadU8();
		if (!Reader.IsError())
		{
			S.ApplyServerRole(Actor, Guid, Role);
		}
	}
	if (Flags & BodyHasMovement)
	{
		const FVector Location = ReadVector(Reader);
		const FRotator Rotation = ReadRotator(Reader);
		if (!Reader.IsError() && IsFinite(Location))
		{
			Actor->SetActorLocationAndRotation(Location, Rotation);
			Actor->PostNetReceiveLocationAndRotation();
			Actor->OnRep_ReplicatedMovement();
		}
	}
	if (Flags & BodyHasAttachment)
	{
		bool bUnresolved = false;
		AActor* Parent = Cast<AActor>(S.ReadObject(Reader, bUnresolved));
		USceneComponent* ParentComponent = Cast<USceneComponent>(S.ReadObject(Reader, bUnresolved));
		const FString Socket = Reader.ReadString();
		const FVector Location = ReadVector(Reader);
		const FRotator Rotation = ReadRotator(Reader);
		const FVector Scale = ReadVector(Reader);
		if (!Reader.IsError())
		{
			Actor->AttachmentReplication.AttachParent = Parent;
			Actor->AttachmentReplication.AttachComponent = ParentComponent;
			// A socket name this side does not know is no socket of anything here.
			Actor->AttachmentReplication.AttachSocket = FName(*Socket, FNAME_Find);
			Actor->AttachmentReplication.LocationOffset = IsFinite(Location) ? Location : FVector::ZeroVector;
			Actor->AttachmentReplication.RotationOffset = Rotation;
			Actor->AttachmentReplication.RelativeScale3D = IsFinite(Scale) ? Scale : FVector::OneVector;
			Actor->OnRep_AttachmentReplication();
		}
	}
	const int32 NumSubobjects = Reader.ReadCount(6);
	if (NumSubobjects > Reader.GetLimits().MaxSubobjectsPerActor)
	{
		// The rest of the update follows the sub-objects: none of it is read.
		LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
			FString::Printf(TEXT("an update of %s names %d sub-objects, more than MaxSubobjectsPerActor (%d)"), *Actor->GetName(), NumSubobjects,
				Reader.GetLimits().MaxSubobjectsPerActor));
		return;
	}
	for (int32 I = 0; I < NumSubobjects && !Reader.IsError(); ++I)
	{
		const uint32 SubGuid = Reader.ReadU32();
		const bool bNew = Reader.ReadBool();
		UObject* Sub = S.FindByGuid(SubGuid);
		if (bNew)
		{
			const FString ClassPath = Reader.ReadString();
			const FString Name = Reader.ReadString();
			bool bUnresolved = false;
			UObject* Outer = S.ReadObject(Reader, bUnresolved);
			if (Reader.IsError())
			{
				return;
			}
			UClass* Class = Cast<UClass>(FindByFullPath(ClassPath, UClass::StaticClass()));
			if (Outer == nullptr || !(Outer == Actor || Outer->IsIn(Actor)) || Class == nullptr || Name.IsEmpty())
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
					FString::Printf(TEXT("a sub-object %s of %s cannot be made here"), *LoggedName(Driver, Name), *Actor->GetName()));
				return;
			}
			// The name is looked up, never added: a name this side does not know names no object of
			// its own, and the sub-object made for it takes a name of its class.
			const FName KnownName(*Name, FNAME_Find);
			if (Sub == nullptr)
			{
				Sub = KnownName == NAME_None ? nullptr : StaticFindObjectFast(nullptr, Outer, KnownName);
				if (Sub != nullptr && !Sub->IsA(Class))
				{
					Sub = nullptr;
				}
			}
			if (Sub == nullptr && !IsSubobjectClass(Class))
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
					FString::Printf(TEXT("a sub-object %s of %s of class %s was asked for, which is neither a component nor an object that replicates"),
						*LoggedName(Driver, Name), *Actor->GetName(), *LoggedName(Driver, ClassPath)));
				return;
			}
			const int64 SubBytes = int64(Class->GetPropertiesSize()) + 128;
			if (Sub == nullptr && S.ServerActorCosts.Contains(Actor) && !S.FitsServerActors(SubBytes))
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
					FString::Printf(TEXT("a sub-object %s of %s was refused: the server's actors hold %lld bytes here, and MaxServerActorBytes is %lld"),
						*LoggedName(Driver, Name), *Actor->GetName(), static_cast<long long>(S.ServerActorBytes),
						static_cast<long long>(Driver->GetLimits().MaxServerActorBytes)));
				return;
			}
			if (Sub == nullptr)
			{
				S.ChargeServerSubobject(Actor, SubBytes);
				Sub = NewObject<UObject>(Outer, Class, KnownName);
				if (UActorComponent* Component = Cast<UActorComponent>(Sub))
				{
					Actor->AddInstanceComponent(Component);
					Component->RegisterComponent();
				}
			}
			if (Sub != nullptr && S.FindGuid(Sub) != SubGuid)
			{
				S.RegisterGuid(SubGuid, Sub);
			}
		}
		if (Sub == nullptr)
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, TEXT("an update names an unknown sub-object of ") + Actor->GetName());
			return;
		}
		if (!S.ReadProperties(Reader, Sub))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, S.TakeReadRefusal(Sub));
			return;
		}
	}
	if (!S.ReadProperties(Reader, Actor))
	{
		LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, S.TakeReadRefusal(Actor));
		return;
	}
	const int32 NumGone = Reader.ReadCount(4);
	for (int32 I = 0; I < NumGone && !Reader.IsError(); ++I)
	{
		const uint32 SubGuid = Reader.ReadU32();
		UObject* Sub = S.FindByGuid(SubGuid);
		// Only the actor's own sub-objects go with its list: a server that names another actor or
		// another actor's component there changes nothing (an actor marked as garbage here would stay
		// in its level after it was freed).
		if (Sub != nullptr && (Sub->IsA<AActor>() || !Sub->IsIn(Actor)))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
				FString::Printf(TEXT("an update of %s names %s as its sub-object that has gone; it is not one"), *Actor->GetName(), *LoggedName(Driver, Sub->GetName())));
			continue;
		}
		S.UnregisterGuid(SubGuid);
		if (UActorComponent* Component = Cast<UActorComponent>(Sub))
		{
			Component->DestroyComponent();
		}
		else if (Sub != nullptr)
		{
			Sub->MarkAsGarbage();
		}
	}
	Actor->PostNetReceive();
	if (bSpawned || bOpen)
	{
		// OnReps of the initial state run before the actor begins play.
		S.RetryPendingReferences();
		S.RunClientNotifies();
		if (APlayerController* PC = Cast<APlayerController>(Actor); PC != nullptr && PC->GetLocalRole() == ROLE_AutonomousProxy)
		{
			PC->NetConnection = Driver->ServerConnection;
			UGameInstance* GameInstance = World->GetGameInstance();
			if (ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr)
			{
				PC->SetPlayer(Player);
			}
		}
		if (bSpawned)
		{
			Actor->PostNetInit();
		}
	}
}

void FDriverAccess::HandleRpc(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader)
{
	// What a call names that this side does not know is forgotten with the call; what its values
	// hold goes with it too, and may be as much as a connection's values hold. Its lists hold what
	// one call means, MaxCallElements in all.
	S.ReadMissing.Reset();
	Reader.SetHeldBytesLeft(Reader.GetLimits().MaxHeldBytes);
	Reader.SetElementsLeft(Reader.GetLimits().MaxCallElements);
	bool bUnresolved = false;
	UObject* Target = S.ReadObject(Reader, bUnresolved);
	const FString FunctionName = Reader.ReadString();
	if (Reader.IsError())
	{
		if (Driver->IsServer())
		{
			Connection->Close();
		}
		return;
	}
	if (Target == nullptr)
	{
		LogRefusal(Driver, Connection, ELogVerbosity::Log, FString::Printf(TEXT("remote call %s to an object that is not known here was dropped"), *LoggedName(Driver, FunctionName)));
		return;
	}
	// Only a function the object has: a name no function has is not added to the name table.
	const FName Name(*FunctionName, FNAME_Find);
	UFunction* Function = Name == NAME_None ? nullptr : Target->FindFunction(Name);
	const EFunctionFlags Wanted = Driver->IsServer() ? FUNC_NetServer : static_cast<EFunctionFlags>(FUNC_NetClient | FUNC_NetMulticast);
	if (Function == nullptr || !Function->HasAnyFunctionFlags(FUNC_Net) || !Function->HasAnyFunctionFlags(Wanted))
	{
		LogRefusal(Driver, Connection, ELogVerbosity::Warning,
			FString::Printf(TEXT("remote call %s of %s is not a call this side accepts"), *LoggedName(Driver, FunctionName), *LoggedName(Driver, Target->GetName())));
		return;
	}
	AActor* OwningActor = Cast<AActor>(Target);
	if (OwningActor == nullptr)
	{
		OwningActor = Target->GetTypedOuter<AActor>();
	}
	if (Driver->IsServer() && (OwningActor == nullptr || OwningActor->GetNetConnection() != Connection))
	{
		// A client may only call the server on what it owns.
		LogRefusal(Driver, Connection, ELogVerbosity::Warning,
			FString::Printf(TEXT("rejected server call %s on %s: the caller does not own it"), *FunctionName, *LoggedName(Driver, Target->GetName())));
		return;
	}
	TArray<uint8> Parms;
	Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1));
	Function->InitializeParms(Parms.GetData());
	if (!ReadParameters(Reader, Function, Parms.GetData(), S))
	{
		Function->DestroyParms(Parms.GetData());
		S.ReadMissing.Reset();
		// A call past a limit is refused, its caller kept; one that does not read is no peer's.
		switch (Reader.GetRefusal())
		{
		case ENetReadRefusal::MissingReferences:
			LogRefusal(Driver, Connection, ELogVerbosity::Warning,
				FString::Printf(TEXT("remote call %s names more than %d objects not known here (MaxMissingReferencesPerMessage); refused"), *FunctionName,
					Reader.GetLimits().MaxMissingReferencesPerMessage));
			return;
		case ENetReadRefusal::HeldBytes:
			LogRefusal(Driver, Connection, ELogVerbosity::Warning,
				FString::Printf(TEXT("remote call %s holds more than %lld bytes (MaxHeldBytes); refused"), *FunctionName, static_cast<long long>(Reader.GetLimits().MaxHeldBytes)));
			return;
		case ENetReadRefusal::CallElements:
			LogRefusal(Driver, Connection, ELogVerbosity::Warning,
				FString::Printf(TEXT("remote call %s holds more than %d elements in its lists (MaxCallElements); refused"), *FunctionName, Reader.GetLimits().MaxCallElements));
			return;
		default:
			break;
		}
		LogRefusal(Driver, Connection, ELogVerbosity::Warning, TEXT("malformed parameters of ") + FunctionName);
		if (Driver->IsServer())
		{
			Connection->Close();
		}
		return;
	}
	S.ReadMissing.Reset();
	if (Driver->IsServer() && Function->HasAnyFunctionFlags(FUNC_NetValidate) && !Function->Validate(Target, Parms.GetData()))
	{
		Function->DestroyParms(Parms.GetData());
		UE_LOG(LogNetTraffic, Warning, TEXT("%s_Validate failed: closing the connection of the caller"), *FunctionName);
		Connection->Close();
		return;
	}
	Function->Invoke(Target, Parms.GetData());
	Function->DestroyParms(Parms.GetData());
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

void UGameNetDriver::ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parameters, UObject* SubObject)
{
	if (DriverState == nullptr || Actor == nullptr || Function == nullptr)
	{
		return;
	}
	FNetDriverState& S = *DriverState;
	UObject* Target = SubObject ? SubObject : Actor;
	const bool bReliable = Function->HasAnyFunctionFlags(FUNC_NetReliable);
	auto BuildMessage = [&](FNetWriter& Writer) {
		Writer.WriteU8(static_cast<uint8>(EMsg::Rpc));
		S.WriteObject(Writer, Target);
		Writer.WriteString(Function->GetName());
		WriteParameters(Writer, Function, Parameters, S);
	};
	if (IsServer())
	{
		TArray<UGameNetConnection*> Targets;
		if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
		{
			for (UNetConnection* Base : ClientConnections)
			{
				if (UGameNetConnection* Connection = Cast<UGameNetConnection>(Base); Connection != nullptr && Connection->NetState->bJoined)
				{
					Targets.Add(Connection);
				}
			}
		}
		else if (Function->HasAnyFunctionFlags(FUNC_NetClient))
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Actor->GetNetConnection());
			if (Connection == nullptr || Connection->Driver != this || !Connection->NetState->bJoined)
			{
				FDriverAccess::LogRefusedCall(this, S, FString::Printf(TEXT("No owning connection for actor %s. Function %s will not be processed."), *Actor->GetName(), *Function->GetName()));
				return;
			}
			Targets.Add(Connection);
		}
		// The actor reaches the client before its call does, as it is now: what the last flush found
		// of the objects is looked at again.
		const bool bReplicate = Actor->GetIsReplicated() && Actor->HasFinishedSpawning() && !Actor->IsActorBeingDestroyed();
		const uint32 ActorGuid = bReplicate && Targets.Num() > 0 ? S.AssignGuid(Actor) : 0;
		++S.FlushSerial;
		for (UGameNetConnection* Connection : Targets)
		{
			if (bReplicate)
			{
				FDriverAccess::ReplicateActor(this, S, Connection, Actor, ActorGuid);
			}
			FNetWriter Writer;
			BuildMessage(Writer);
			SendMessage(Connection, Writer, bReliable);
		}
		return;
	}
	if (!Function->HasAnyFunctionFlags(FUNC_NetServer))
	{
		return;
	}
	UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection);
	if (Server == nullptr || Actor->GetNetConnection() != Server)
	{
		FDriverAccess::LogRefusedCall(this, S, FString::Printf(TEXT("No owning connection for actor %s. Function %s will not be processed."), *Actor->GetName(), *Function->GetName()));
		return;
	}
	FNetWriter Writer;
	BuildMessage(Writer);
	SendMessage(Server, Writer, bReliable);
}

// ------------------------------------------------------------------------------------------------
// Pending net game

namespace
{
	// A pending game of Context for URL whose new driver (of DriverClass, rooted) has not connected yet.
	UGamePendingNetGame* NewPendingNetGame(FWorldContext& Context, const FURL& URL, UClass* DriverClass, FString& Error)
	{
		UGameNetDriver* Driver = Cast<UGameNetDriver>(NewObject<UObject>(GetTransientPackage(), DriverClass));
		if (Driver == nullptr)
		{
			Error = TEXT("Could not create the net driver");
			return nullptr;
		}
		Driver->AddToRoot();
		Driver->NetDriverName = FName(TEXT("PendingNetDriver"));
		Driver->JoiningGameInstance = Context.OwningGameInstance;
		UGamePendingNetGame* Pending = NewObject<UGamePendingNetGame>(GetTransientPackage());
		Pending->URL = URL;
		Pending->NetDriver = Driver;
		return Pending;
	}
}

bool UGameNetDriver::TryAgainAfterBusyClose()
{
	UWorld* World = GetWorld();
	FWorldContext* Context = World != nullptr && GEngine != nullptr ? GEngine->GetWorldContextFromWorld(World) : nullptr;
	if (Context == nullptr || Context->PendingNetGame != nullptr || !Context->TravelURL.IsEmpty())
	{
		return false;
	}
	// The world stays until the server's map is loaded again; the new driver starts from what this
	// one knows: the tries so far, the answer's proof, and whether the server asks for accounts.
	FString Error;
	UGamePendingNetGame* Pending = NewPendingNetGame(*Context, World->URL, GetClass(), Error);
	if (Pending == nullptr)
	{
		return false;
	}
	UGameNetDriver* Next = CastChecked<UGameNetDriver>(Pending->NetDriver);
	Next->Limits = Limits;
	Next->BusyTries = BusyTries;
	Next->ReturnProof = ReturnProof;
	Next->bServerAsksForAccount = bServerAsksForAccount;
	if (!Pending->WaitToTryAgain(*Next))
	{
		Pending->Shutdown();
		Pending->MarkAsGarbage();
		return false;
	}
	Pending->AddToRoot();
	Context->PendingNetGame = Pending;
	return true;
}

void UGamePendingNetGame::Tick(float DeltaTime)
{
	UGameNetDriver* Driver = Cast<UGameNetDriver>(NetDriver);
	if (Driver == nullptr)
	{
		if (ConnectionError.IsEmpty())
		{
			ConnectionError = TEXT("No net driver");
		}
		return;
	}
	if (RetryAt >= 0.0)
	{
		if (FPlatformTime::Seconds() < RetryAt)
		{
			return;
		}
		RetryAt = -1.0;
		FString Error;
		if (!Driver->ConnectAgain(URL, Error))
		{
			ConnectionError = Error;
			return;
		}
	}
	Driver->TickDispatch(DeltaTime);
	Driver->TickFlush(DeltaTime);
	if (!Driver->ConnectionError.IsEmpty())
	{
		if (Driver->bServerBusy && WaitToTryAgain(*Driver))
		{
			return;
		}
		ConnectionError = Driver->ConnectionError;
		ConnectionFailureType = Driver->ConnectionFailureType;
		return;
	}
	if (Driver->bWelcomed && !bSuccessfullyConnected)
	{
		URL.Map = Driver->ServerMapPath;
		bSuccessfullyConnected = true;
	}
}

bool UGamePendingNetGame::WaitToTryAgain(UGameNetDriver& Driver)
{
	const FGameNetDriverLimits& Limits = Driver.GetLimits();
	const int32 Tries = Driver.BusyTries;
	if (Tries >= Limits.BusyRetries)
	{
		UE_LOG(LogNetTraffic, Warning, TEXT("The server %s is busy; it was tried %d times"), *URL.GetHostPortString(), Tries + 1);
		return false;
	}
	const double Delay = Limits.BusyRetrySeconds * static_cast<double>(int64(1) << Tries);
	Driver.BusyTries = Tries + 1;
	RetryAt = FPlatformTime::Seconds() + Delay;
	UE_LOG(LogNetTraffic, Warning, TEXT("The server %s is busy; trying again in %.0f s (try %d of %d)"), *URL.GetHostPortString(), Delay, Tries + 2,
		Limits.BusyRetries + 1);
	if (UGameInstance* GameInstance = Driver.JoiningGameInstance.Get())
	{
		GameInstance->OnServerBusyRetry(URL, Tries + 2, Limits.BusyRetries + 1, Delay);
	}
	return true;
}

void UGamePendingNetGame::LoadMapCompleted(UEngine* Engine, FWorldContext& Context, bool bLoadedMapSuccess, const FString& LoadMapError)
{
	Super::LoadMapCompleted(Engine, Context, bLoadedMapSuccess, LoadMapError);
	UGameNetDriver* Driver = Cast<UGameNetDriver>(NetDriver);
	UWorld* World = Context.World();
	if (!bLoadedMapSuccess || Driver == nullptr || World == nullptr)
	{
		return;
	}
	Driver->SetWorld(World);
	World->SetNetMode(NM_Client);
	FNetWriter Join;
	Join.WriteU8(static_cast<uint8>(EMsg::Join));
	WriteJoiningAccount(Join, Context.OwningGameInstance, URL, Driver->bServerAsksForAccount);
	SendMessage(Cast<UGameNetConnection>(Driver->ServerConnection), Join);
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(Driver->ServerConnection); Server != nullptr && Server->Link)
	{
		Server->Link->Flush();
	}
	bSentJoinRequest = true;
	// The driver now belongs to the world.
	NetDriver = nullptr;
}

void UGamePendingNetGame::Shutdown()
{
	if (UGameNetDriver* Driver = Cast<UGameNetDriver>(NetDriver))
	{
		Driver->Shutdown();
		Driver->RemoveFromRoot();
		Driver->MarkAsGarbage();
	}
	NetDriver = nullptr;
}

// ------------------------------------------------------------------------------------------------
// Hooks into the game framework

namespace
{
	struct FInstallNetHooks
	{
		FInstallNetHooks()
		{
			UE::Net::FNetHooks::CreatePendingNetGame() = [](FWorldContext& Context, const FURL& URL, FString& Error) -> UPendingNetGame* {
				UGamePendingNetGame* Pending = NewPendingNetGame(Context, URL, UGameNetDriver::GetDefaultDriverClass(), Error);
				if (Pending == nullptr)
				{
					return nullptr;
				}
				if (!CastChecked<UGameNetDriver>(Pending->NetDriver)->InitConnect(URL, Error))
				{
					Pending->Shutdown();
					Pending->MarkAsGarbage();
					return nullptr;
				}
				return Pending;
			};
			UE::Net::FNetHooks::Listen() = [](UWorld* World, const FURL& URL, FString& Error) -> bool {
				if (World == nullptr)
				{
					Error = TEXT("No world");
					return false;
				}
				if (World->GetNetDriver() != nullptr)
				{
					Error = TEXT("The world has a net driver already");
					return false;
				}
				UGameNetDriver* Driver = Cast<UGameNetDriver>(NewObject<UObject>(GetTransientPackage(), UGameNetDriver::GetDefaultDriverClass()));
				if (Driver == nullptr)
				{
					Error = TEXT("Could not create the net driver");
					return false;
				}
				Driver->AddToRoot();
				Driver->NetDriverName = FName(TEXT("GameNetDriver"));
				if (!Driver->InitListen(World, URL, Error))
				{
					Driver->Shutdown();
					Driver->RemoveFromRoot();
					Driver->MarkAsGarbage();
					return false;
				}
				return true;
			};
		}
	};
	FInstallNetHooks GInstallNetHooks;
}
