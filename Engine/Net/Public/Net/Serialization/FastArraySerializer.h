// Fast arrays: a replicated array of items sent as a delta. Each item has an identity and a key
// that grows when it is marked dirty; a connection receives only the items that are new or changed
// since what it was last sent, and the identities of removed ones. The receiving side calls the
// items' PreReplicatedRemove, PostReplicatedAdd and PostReplicatedChange, then the array's
// PostReplicatedReceive once the whole delta is in.
//
//   USTRUCT() struct FMyItem : public FFastArraySerializerItem { GENERATED_BODY() UPROPERTY() int32 V; };
//   USTRUCT() struct FMyArray : public FFastArraySerializer
//   {
//       GENERATED_BODY()
//       UPROPERTY() TArray<FMyItem> Items;
//       bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
//       { return FFastArraySerializer::FastArrayDeltaSerialize<FMyItem, FMyArray>(Items, Parms, *this); }
//   };
#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "FastArraySerializer.generated.h"

class UScriptStruct;

// The driver's side of a delta: numbers and whole items on the wire.
class NET_API INetDeltaStream
{
public:
	virtual ~INetDeltaStream() = default;
	virtual void WriteInt(int32 Value) = 0;
	virtual int32 ReadInt() = 0;
	// Items are written and read property by property (object references through the driver).
	virtual void WriteItem(const UScriptStruct* Struct, const void* Item) = 0;
	virtual bool ReadItem(const UScriptStruct* Struct, void* Item) = 0;
	// Bytes left to read (counts read are checked against them).
	virtual int32 RemainingBytes() const = 0;
	virtual bool IsError() const = 0;
	virtual void SetError() = 0;
	// Reading: the most items one delta may remove or change (the receiving driver's limit).
	virtual int32 GetMaxItemsPerDelta() const = 0;
};

struct NET_API FNetDeltaSerializeInfo
{
	bool bWriting = false;
	// The first send to this connection: everything goes.
	bool bInitial = false;
	INetDeltaStream* Stream = nullptr;
	// Writing: what this connection was last sent (item identity to key), replaced by what is sent.
	TMap<int32, int32>* ConnectionState = nullptr;
};

// What a receiving array is told once a delta has been applied.
struct FPostReplicatedReceiveParameters
{
	// The number of items before the delta.
	int32 OldArraySize = 0;
};

USTRUCT()
struct NET_API FFastArraySerializerItem
{
	GENERATED_BODY()

	// Identity in its array (given by MarkItemDirty) and change counter.
	int32 ReplicationID = INDEX_NONE;
	int32 ReplicationKey = INDEX_NONE;
	int32 MostRecentArrayReplicationKey = INDEX_NONE;

	// Called on the receiving side; items declare their own versions taking their array type.
	void PreReplicatedRemove(const struct FFastArraySerializer& InArraySerializer) { (void)InArraySerializer; }
	void PostReplicatedAdd(const struct FFastArraySerializer& InArraySerializer) { (void)InArraySerializer; }
	void PostReplicatedChange(const struct FFastArraySerializer& InArraySerializer) { (void)InArraySerializer; }
};

USTRUCT()
struct NET_API FFastArraySerializer
{
	GENERATED_BODY()

	// Gives the item an identity when it has none and marks it as changed.
	void MarkItemDirty(FFastArraySerializerItem& Item)
	{
		if (Item.ReplicationID == INDEX_NONE)
		{
			Item.ReplicationID = ++IDCounter;
		}
		++Item.ReplicationKey;
		MarkArrayDirty();
	}
	// After removing items.
	void MarkArrayDirty() { ++ArrayReplicationKey; }
	// Called on the receiving side after the items' callbacks of a delta; arrays declare their own.
	void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters) { (void)Parameters; }
	int32 GetArrayReplicationKey() const { return ArrayReplicationKey; }

	template <typename Type, typename SerializerType>
	static bool FastArrayDeltaSerialize(TArray<Type>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);

private:
	int32 IDCounter = 0;
	int32 ArrayReplicationKey = 0;
};

template <typename Type, typename SerializerType>
bool FFastArraySerializer::FastArrayDeltaSerialize(TArray<Type>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
	INetDeltaStream* Stream = Parms.Stream;
	if (Stream == nullptr)
	{
		return false;
	}
	const UScriptStruct* ItemStruct = Type::StaticStruct();
	if (Parms.bWriting)
	{
		if (Parms.ConnectionState == nullptr)
		{
			return false;
		}
		TMap<int32, int32>& Sent = *Parms.ConnectionState;
		TMap<int32, int32> Now;
		TArray<int32> Changed;
		for (int32 Index = 0; Index < Items.Num(); ++Index)
		{
			Type& Item = Items[Index];
			if (Item.ReplicationID == INDEX_NONE)
			{
				ArraySerializer.MarkItemDirty(Item);
			}
			Now.Add(Item.ReplicationID, Item.ReplicationKey);
			const int32* Was = Sent.Find(Item.ReplicationID);
			if (Was == nullptr || *Was != Item.ReplicationKey)
			{
				Changed.Add(Index);
			}
		}
		TArray<int32> Removed;
		for (const TPair<int32, int32>& Pair : Sent)
		{
			if (!Now.Contains(Pair.Key))
			{
				Removed.Add(Pair.Key);
			}
		}
		if (!Parms.bInitial && Changed.Num() == 0 && Removed.Num() == 0)
		{
			return false;
		}
		Stream->WriteInt(Removed.Num());
		for (int32 Id : Removed)
		{
			Stream->WriteInt(Id);
		}
		Stream->WriteInt(Changed.Num());
		for (int32 Index : Changed)
		{
			Stream->WriteInt(Items[Index].ReplicationID);
			Stream->WriteItem(ItemStruct, &Items[Index]);
		}
		Sent = MoveTemp(Now);
		return true;
	}

	auto FindIndex = [&Items](int32 Id)
	{
		for (int32 I = 0; I < Items.Num(); ++I)
		{
			if (Items[I].ReplicationID == Id)
			{
				return I;
			}
		}
		return int32(INDEX_NONE);
	};
	FPostReplicatedReceiveParameters Received;
	Received.OldArraySize = Items.Num();
	// Removals first, each told before it goes.
	const int32 MaxItemsPerDelta = Stream->GetMaxItemsPerDelta();
	const int32 NumRemoved = Stream->ReadInt();
	if (Stream->IsError() || NumRemoved < 0 || NumRemoved > MaxItemsPerDelta || int64(NumRemoved) * 4 > Stream->RemainingBytes())
	{
		Stream->SetError();
		return false;
	}
	for (int32 R = 0; R < NumRemoved; ++R)
	{
		const int32 Index = FindIndex(Stream->ReadInt());
		if (Index != INDEX_NONE)
		{
			Items[Index].PreReplicatedRemove(ArraySerializer);
			Items.RemoveAt(Index);
		}
	}
	const int32 NumChanged = Stream->ReadInt();
	if (Stream->IsError() || NumChanged < 0 || NumChanged > MaxItemsPerDelta || int64(NumChanged) * 4 > Stream->RemainingBytes())
	{
		Stream->SetError();
		return false;
	}
	TArray<int32> AddedIds;
	TArray<int32> ChangedIds;
	for (int32 C = 0; C < NumChanged; ++C)
	{
		const int32 Id = Stream->ReadInt();
		if (Stream->IsError() || Id == INDEX_NONE)
		{
			Stream->SetError();
			return false;
		}
		int32 Index = FindIndex(Id);
		const bool bNew = Index == INDEX_NONE;
		if (bNew)
		{
			Index = Items.AddDefaulted();
		}
		if (!Stream->ReadItem(ItemStruct, &Items[Index]))
		{
			if (bNew)
			{
				Items.RemoveAt(Index);
			}
			Stream->SetError();
			return false;
		}
		Items[Index].ReplicationID = Id;
		(bNew ? AddedIds : ChangedIds).Add(Id);
	}
	for (int32 Id : AddedIds)
	{
		const int32 Index = FindIndex(Id);
		if (Index != INDEX_NONE)
		{
			Items[Index].PostReplicatedAdd(ArraySerializer);
		}
	}
	for (int32 Id : ChangedIds)
	{
		const int32 Index = FindIndex(Id);
		if (Index != INDEX_NONE)
		{
			Items[Index].PostReplicatedChange(ArraySerializer);
		}
	}
	if (Stream->IsError())
	{
		return false;
	}
	ArraySerializer.PostReplicatedReceive(Received);
	return true;
}
