// TSet: a hashed set of unique elements. Elements live in an array of slots; removing an element
// frees its slot and the next added element takes it, so iteration is in insertion order except that
// an added element takes the place of the most recently removed one.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <initializer_list>
#include <new>
#include <type_traits>

// Identifies an element of a set by its slot.
class FSetElementId
{
public:
	constexpr FSetElementId() = default;
	static constexpr FSetElementId FromInteger(int32 Integer) { FSetElementId Id; Id.Index = Integer; return Id; }
	constexpr bool IsValidId() const { return Index != INDEX_NONE; }
	constexpr int32 AsInteger() const { return Index; }
	constexpr bool operator==(const FSetElementId& Other) const { return Index == Other.Index; }
	constexpr bool operator!=(const FSetElementId& Other) const { return Index != Other.Index; }
	friend uint32 GetTypeHash(const FSetElementId& Id) { return (uint32)Id.Index; }

private:
	int32 Index = INDEX_NONE;
};

// Key access for sets whose element is its own key. Hashing and equality use the element's own
// GetTypeHash and KeysEqual (operator==, with every NaN one key), found by argument-dependent lookup.
template <typename ElementType, bool bInAllowDuplicateKeys>
struct DefaultKeyFuncs
{
	using KeyInitType = typename TCallTraits<ElementType>::ParamType;
	using ElementInitType = typename TCallTraits<ElementType>::ParamType;
	static constexpr bool bAllowDuplicateKeys = bInAllowDuplicateKeys;

	static FORCEINLINE KeyInitType GetSetKey(ElementInitType Element) { return Element; }
	template <typename ComparableKey>
	static FORCEINLINE bool Matches(KeyInitType A, const ComparableKey& B) { return KeysEqual(A, B); }
	template <typename ComparableKey>
	static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key) { return GetTypeHash(Key); }
};

template <typename InElementType, typename KeyFuncs, typename Allocator>
class TSet
{
	template <typename, typename, typename, typename> friend class TMapBase;

public:
	using ElementType = InElementType;
	using KeyInitType = typename KeyFuncs::KeyInitType;
	using ElementInitType = typename KeyFuncs::ElementInitType;
	using SizeType = int32;

private:
	struct FSlotInfo
	{
		int32 Next;    // next slot in the hash chain, or next free slot when not allocated
		uint32 KeyHash;
		int32 bAllocated;
	};

	template <bool bConst>
	class TBaseIterator
	{
		using SetType = std::conditional_t<bConst, const TSet, TSet>;
		using ItElementType = std::conditional_t<bConst, const ElementType, ElementType>;

	public:
		explicit TBaseIterator(SetType& InSet, int32 StartIndex = 0) : Set(&InSet), Index(StartIndex) { Skip(); }

		TBaseIterator& operator++()
		{
			++Index;
			Skip();
			return *this;
		}
		explicit operator bool() const { return Index < Set->Slots.Num(); }
		bool operator!() const { return !(bool)*this; }
		bool operator==(const TBaseIterator& Other) const { return Set == Other.Set && Index == Other.Index; }
		bool operator!=(const TBaseIterator& Other) const { return !(*this == Other); }
		ItElementType& operator*() const { return Set->Elements[Index]; }
		ItElementType* operator->() const { return &Set->Elements[Index]; }
		FSetElementId GetId() const { return FSetElementId::FromInteger(Index); }
		int32 GetIndex() const { return Index; }

	protected:
		void Skip()
		{
			const int32 Count = Set->Slots.Num();
			while (Index < Count && !Set->Slots.GetData()[Index].bAllocated)
			{
				++Index;
			}
		}

		SetType* Set;
		int32 Index;
	};

public:
	class TConstIterator : public TBaseIterator<true>
	{
	public:
		explicit TConstIterator(const TSet& InSet, int32 StartIndex = 0) : TBaseIterator<true>(InSet, StartIndex) {}
	};

	class TIterator : public TBaseIterator<false>
	{
	public:
		explicit TIterator(TSet& InSet, int32 StartIndex = 0) : TBaseIterator<false>(InSet, StartIndex) {}

		// Removes the current element; the iterator stays usable and ++ moves to the next one.
		void RemoveCurrent() { this->Set->Remove(FSetElementId::FromInteger(this->Index)); }
	};

	using TRangedForIterator = TIterator;
	using TRangedForConstIterator = TConstIterator;

	TSet() = default;

	TSet(std::initializer_list<ElementType> Init)
	{
		Append(Init);
	}

	template <typename OtherAllocator>
	explicit TSet(const TArray<ElementType, OtherAllocator>& Array)
	{
		Append(Array);
	}

	template <typename OtherAllocator>
	explicit TSet(TArray<ElementType, OtherAllocator>&& Array)
	{
		Append(static_cast<TArray<ElementType, OtherAllocator>&&>(Array));
	}

	TSet(const TSet& Other)
	{
		CopyFrom(Other);
	}

	TSet(TSet&& Other) noexcept
	{
		StealFrom(Other);
	}

	~TSet()
	{
		DestroyAll();
		FreeElements();
	}

	TSet& operator=(const TSet& Other)
	{
		if (this != &Other)
		{
			Reset();
			CopyFrom(Other);
		}
		return *this;
	}

	TSet& operator=(TSet&& Other) noexcept
	{
		if (this != &Other)
		{
			DestroyAll();
			FreeElements();
			StealFrom(Other);
		}
		return *this;
	}

	TSet& operator=(std::initializer_list<ElementType> Init)
	{
		Reset();
		Append(Init);
		return *this;
	}

	// ---- size ----

	FORCEINLINE int32 Num() const { return NumElements; }
	FORCEINLINE bool IsEmpty() const { return NumElements == 0; }
	// One more than the highest slot index in use (slots below it may be free).
	FORCEINLINE int32 GetMaxIndex() const { return Slots.Num(); }
	// The most elements one bucket holds (0 while the set has no buckets): how well its hashes spread.
	int32 GetLongestBucketChain() const
	{
		int32 Longest = 0;
		for (int32 Head : Buckets)
		{
			int32 Length = 0;
			for (int32 Index = Head; Index != INDEX_NONE; Index = Slots.GetData()[Index].Next)
			{
				++Length;
			}
			Longest = Length > Longest ? Length : Longest;
		}
		return Longest;
	}
	SIZE_T GetAllocatedSize() const { return (SIZE_T)ElementsMax * sizeof(ElementType) + Slots.GetAllocatedSize() + Buckets.GetAllocatedSize(); }

	void Empty(int32 ExpectedNumElements = 0)
	{
		DestroyAll();
		Slots.Empty(ExpectedNumElements);
		FirstFree = INDEX_NONE;
		NumFree = 0;
		if (ElementsMax != ExpectedNumElements)
		{
			FreeElements();
			if (ExpectedNumElements > 0)
			{
				ReallocateElements(ExpectedNumElements);
			}
		}
		Buckets.Empty();
		if (ExpectedNumElements > 0)
		{
			Rehash(BucketCountFor(ExpectedNumElements));
		}
	}

	// Removes every element but keeps the memory.
	void Reset()
	{
		DestroyAll();
		Slots.Reset();
		FirstFree = INDEX_NONE;
		NumFree = 0;
		for (int32& Head : Buckets)
		{
			Head = INDEX_NONE;
		}
	}

	void Reserve(int32 Number)
	{
		if (Number > ElementsMax)
		{
			ReallocateElements(Number);
		}
		Slots.Reserve(Number);
		const int32 WantedBuckets = BucketCountFor(Number);
		if (WantedBuckets > Buckets.Num())
		{
			Rehash(WantedBuckets);
		}
	}

	// Drops free slots at the end and trims memory.
	void Shrink()
	{
		while (Slots.Num() > 0 && !Slots.Last().bAllocated)
		{
			// Free slots at the end must also leave the free list; rebuilding it is simplest.
			Slots.Pop(false);
			RebuildFreeList();
		}
		if (ElementsMax > Slots.Num())
		{
			ReallocateElements(Slots.Num());
		}
		Slots.Shrink();
	}

	// Removes the free slots, keeping the order of the elements.
	void CompactStable()
	{
		if (NumFree == 0)
		{
			return;
		}
		TArray<ElementType> Items;
		MoveOutElements(Items);
		for (ElementType& Item : Items)
		{
			AddNoCheck(static_cast<ElementType&&>(Item));
		}
	}

	void Compact() { CompactStable(); }

	// ---- adding ----

	FSetElementId Add(const ElementType& InElement, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return Emplace(InElement, bIsAlreadyInSetPtr);
	}

	FSetElementId Add(ElementType&& InElement, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return Emplace(static_cast<ElementType&&>(InElement), bIsAlreadyInSetPtr);
	}

	// Adds an element built from Arg. Without duplicate keys, an element with an equal key is
	// replaced in place (its position in iteration is kept).
	template <typename ArgType>
	FSetElementId Emplace(ArgType&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
	{
		ElementType Element(Forward<ArgType>(Arg));
		const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
		if constexpr (!KeyFuncs::bAllowDuplicateKeys)
		{
			uint32 Bucket = ~0u;
			const int32 Existing = FindIndexByHash(Hash, KeyFuncs::GetSetKey(Element), &Bucket);
			if (Existing != INDEX_NONE)
			{
				Elements[Existing].~ElementType();
				::new (static_cast<void*>(Elements + Existing)) ElementType(static_cast<ElementType&&>(Element));
				if (bIsAlreadyInSetPtr)
				{
					*bIsAlreadyInSetPtr = true;
				}
				return FSetElementId::FromInteger(Existing);
			}
			if (bIsAlreadyInSetPtr)
			{
				*bIsAlreadyInSetPtr = false;
			}
			return FSetElementId::FromInteger(InsertNew(Hash, static_cast<ElementType&&>(Element), Bucket));
		}
		if (bIsAlreadyInSetPtr)
		{
			*bIsAlreadyInSetPtr = false;
		}
		return FSetElementId::FromInteger(InsertNew(Hash, static_cast<ElementType&&>(Element)));
	}

	// Returns the element equal to InElement, adding it first if missing.
	ElementType& FindOrAdd(const ElementType& InElement, bool* bIsAlreadyInSetPtr = nullptr)
	{
		const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(InElement));
		uint32 Bucket = ~0u;
		const int32 Existing = FindIndexByHash(Hash, KeyFuncs::GetSetKey(InElement), &Bucket);
		if (bIsAlreadyInSetPtr)
		{
			*bIsAlreadyInSetPtr = Existing != INDEX_NONE;
		}
		if (Existing != INDEX_NONE)
		{
			return Elements[Existing];
		}
		return Elements[InsertNew(Hash, ElementType(InElement), Bucket)];
	}

	ElementType& FindOrAdd(ElementType&& InElement, bool* bIsAlreadyInSetPtr = nullptr)
	{
		const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(InElement));
		uint32 Bucket = ~0u;
		const int32 Existing = FindIndexByHash(Hash, KeyFuncs::GetSetKey(InElement), &Bucket);
		if (bIsAlreadyInSetPtr)
		{
			*bIsAlreadyInSetPtr = Existing != INDEX_NONE;
		}
		if (Existing != INDEX_NONE)
		{
			return Elements[Existing];
		}
		return Elements[InsertNew(Hash, static_cast<ElementType&&>(InElement), Bucket)];
	}

	template <typename OtherAllocator>
	void Append(const TArray<ElementType, OtherAllocator>& InElements)
	{
		Reserve(NumElements + InElements.Num());
		for (const ElementType& Element : InElements)
		{
			Add(Element);
		}
	}

	template <typename OtherAllocator>
	void Append(TArray<ElementType, OtherAllocator>&& InElements)
	{
		Reserve(NumElements + InElements.Num());
		for (ElementType& Element : InElements)
		{
			Add(static_cast<ElementType&&>(Element));
		}
		InElements.Reset();
	}

	template <typename OtherKeyFuncs, typename OtherAllocator>
	void Append(const TSet<ElementType, OtherKeyFuncs, OtherAllocator>& OtherSet)
	{
		Reserve(NumElements + OtherSet.Num());
		for (const ElementType& Element : OtherSet)
		{
			Add(Element);
		}
	}

	void Append(std::initializer_list<ElementType> Init)
	{
		Reserve(NumElements + (int32)Init.size());
		for (const ElementType& Element : Init)
		{
			Add(Element);
		}
	}

	// ---- finding ----

	FSetElementId FindId(KeyInitType Key) const
	{
		return FSetElementId::FromInteger(FindIndex(Key));
	}

	ElementType* Find(KeyInitType Key)
	{
		const int32 Index = FindIndex(Key);
		return Index != INDEX_NONE ? Elements + Index : nullptr;
	}

	const ElementType* Find(KeyInitType Key) const
	{
		const int32 Index = FindIndex(Key);
		return Index != INDEX_NONE ? Elements + Index : nullptr;
	}

	ElementType& FindChecked(KeyInitType Key)
	{
		ElementType* Found = Find(Key);
		check(Found != nullptr);
		return *Found;
	}

	const ElementType& FindChecked(KeyInitType Key) const
	{
		const ElementType* Found = Find(Key);
		check(Found != nullptr);
		return *Found;
	}

	bool Contains(KeyInitType Key) const { return FindIndex(Key) != INDEX_NONE; }

	// Finds by a precomputed hash and any key type that compares with the set's key.
	template <typename ComparableKey>
	ElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		const int32 Index = FindIndexByHash(KeyHash, Key);
		return Index != INDEX_NONE ? Elements + Index : nullptr;
	}
	template <typename ComparableKey>
	const ElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		const int32 Index = FindIndexByHash(KeyHash, Key);
		return Index != INDEX_NONE ? Elements + Index : nullptr;
	}
	template <typename ComparableKey>
	bool ContainsByHash(uint32 KeyHash, const ComparableKey& Key) const { return FindIndexByHash(KeyHash, Key) != INDEX_NONE; }

	bool IsValidId(FSetElementId Id) const
	{
		const int32 Index = Id.AsInteger();
		return Index >= 0 && Index < Slots.Num() && Slots.GetData()[Index].bAllocated;
	}

	ElementType& operator[](FSetElementId Id)
	{
		check(IsValidId(Id));
		return Elements[Id.AsInteger()];
	}
	const ElementType& operator[](FSetElementId Id) const
	{
		check(IsValidId(Id));
		return Elements[Id.AsInteger()];
	}
	ElementType& Get(FSetElementId Id) { return (*this)[Id]; }
	const ElementType& Get(FSetElementId Id) const { return (*this)[Id]; }

	// Any element, or nullptr when empty.
	ElementType* FindArbitraryElement()
	{
		TIterator It(*this);
		return It ? &*It : nullptr;
	}
	const ElementType* FindArbitraryElement() const
	{
		TConstIterator It(*this);
		return It ? &*It : nullptr;
	}

	// ---- removing ----

	void Remove(FSetElementId Id)
	{
		check(IsValidId(Id));
		RemoveIndex(Id.AsInteger());
	}

	// Removes the elements with this key; returns how many were removed.
	int32 Remove(KeyInitType Key)
	{
		if (NumElements == 0)
		{
			return 0;
		}
		const uint32 Hash = KeyFuncs::GetKeyHash(Key);
		if constexpr (!KeyFuncs::bAllowDuplicateKeys)
		{
			const int32 Index = FindIndexByHash(Hash, Key);
			if (Index == INDEX_NONE)
			{
				return 0;
			}
			RemoveIndex(Index);
			return 1;
		}
		else
		{
			// Collect first: Key may refer to one of the elements being removed.
			TArray<int32> Found;
			auto Consider = [&](int32 Index) {
				if (Slots.GetData()[Index].KeyHash == Hash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Elements[Index]), Key))
				{
					Found.Add(Index);
				}
			};
			if (Buckets.Num() == 0)
			{
				for (int32 Index = 0; Index < Slots.Num(); ++Index)
				{
					if (Slots.GetData()[Index].bAllocated)
					{
						Consider(Index);
					}
				}
			}
			else
			{
				for (int32 Index = Buckets.GetData()[BucketOf(Hash)]; Index != INDEX_NONE; Index = Slots.GetData()[Index].Next)
				{
					Consider(Index);
				}
			}
			for (int32 Index : Found)
			{
				RemoveIndex(Index);
			}
			return Found.Num();
		}
	}

	// ---- set algebra ----

	TSet Union(const TSet& Other) const
	{
		TSet Result(*this);
		Result.Append(Other);
		return Result;
	}

	TSet Intersect(const TSet& Other) const
	{
		TSet Result;
		for (const ElementType& Element : *this)
		{
			if (Other.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}

	// Elements of this set that are not in Other.
	TSet Difference(const TSet& Other) const
	{
		TSet Result;
		for (const ElementType& Element : *this)
		{
			if (!Other.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}

	// True when every element of Other is in this set.
	bool Includes(const TSet& Other) const
	{
		for (const ElementType& Element : Other)
		{
			if (!Contains(KeyFuncs::GetSetKey(Element)))
			{
				return false;
			}
		}
		return true;
	}

	TArray<ElementType> Array() const
	{
		TArray<ElementType> Result;
		Result.Reserve(NumElements);
		for (const ElementType& Element : *this)
		{
			Result.Add(Element);
		}
		return Result;
	}

	// ---- ordering ----

	template <typename PredicateType>
	void Sort(const PredicateType& Predicate)
	{
		TArray<ElementType> Items;
		MoveOutElements(Items);
		Items.Sort(Predicate);
		for (ElementType& Item : Items)
		{
			AddNoCheck(static_cast<ElementType&&>(Item));
		}
	}

	template <typename PredicateType>
	void StableSort(const PredicateType& Predicate)
	{
		TArray<ElementType> Items;
		MoveOutElements(Items);
		Items.StableSort(Predicate);
		for (ElementType& Item : Items)
		{
			AddNoCheck(static_cast<ElementType&&>(Item));
		}
	}

	void Sort() { Sort(TLess<>()); }
	void StableSort() { StableSort(TLess<>()); }

	// ---- iteration ----

	TIterator CreateIterator() { return TIterator(*this); }
	TConstIterator CreateConstIterator() const { return TConstIterator(*this); }

	TIterator begin() { return TIterator(*this); }
	TConstIterator begin() const { return TConstIterator(*this); }
	TIterator end() { return TIterator(*this, Slots.Num()); }
	TConstIterator end() const { return TConstIterator(*this, Slots.Num()); }

	// Same elements regardless of order.
	bool OrderIndependentCompareEqual(const TSet& Other) const
	{
		if (Num() != Other.Num())
		{
			return false;
		}
		return Includes(Other);
	}

private:
	// Sets of up to this many elements have no buckets (most sets are that small).
	static constexpr int32 MaxUnhashed = 8;

	// A hash's bucket: its low bits, until a bucket is found holding many different hashes (whole
	// numbers an outsider chose as multiples of a power of two, say); from then on a keyed mix of the
	// hash, which nobody can aim at one bucket. Sets with duplicate keys use the keyed mix from the start.
	FORCEINLINE uint32 BucketOf(uint32 Hash) const
	{
		if (bKeyedBuckets) [[unlikely]]
		{
			Hash = UE::Core::KeyedBucketHash(Hash);
		}
		return Hash & (uint32)(Buckets.Num() - 1);
	}

	// Different hashes one bucket may hold before the set keys its buckets. With as many buckets as
	// elements a bucket holds one on average, and 16 of random hashes is all but impossible.
	static constexpr int32 MaxAlikeBuckets = 16;

	// Keys the buckets when the chain from Index holds MaxAlikeBuckets hashes other than Hash (it is
	// looked at no further).
	FORCENOINLINE void KeyBucketsIfCrowded(int32 Index, uint32 Hash)
	{
		const FSlotInfo* SlotData = Slots.GetData();
		int32 Others = 0;
		for (int32 Steps = 0; Index != INDEX_NONE && Steps < 4 * MaxAlikeBuckets; Index = SlotData[Index].Next, ++Steps)
		{
			if (SlotData[Index].KeyHash != Hash && ++Others >= MaxAlikeBuckets)
			{
				bKeyedBuckets = true;
				Rehash(Buckets.Num());
				return;
			}
		}
	}

	static int32 BucketCountFor(int32 NumWanted)
	{
		int32 Count = 8;
		while (Count < NumWanted && Count < (1 << 30))
		{
			Count <<= 1;
		}
		return Count;
	}

	template <typename ComparableKey>
	FORCEINLINE int32 FindIndexByHash(uint32 Hash, const ComparableKey& Key, uint32* OutBucket = nullptr) const
	{
		if (NumElements == 0)
		{
			return INDEX_NONE;
		}
		const FSlotInfo* SlotData = Slots.GetData();
		if (Buckets.Num() == 0)
		{
			// A small set: its few slots are compared in turn.
			for (int32 Index = 0; Index < Slots.Num(); ++Index)
			{
				if (SlotData[Index].bAllocated && SlotData[Index].KeyHash == Hash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Elements[Index]), Key))
				{
					return Index;
				}
			}
			return INDEX_NONE;
		}
		const uint32 Bucket = BucketOf(Hash);
		if (OutBucket)
		{
			*OutBucket = Bucket;
		}
		for (int32 Index = Buckets.GetData()[Bucket]; Index != INDEX_NONE; Index = SlotData[Index].Next)
		{
			if (SlotData[Index].KeyHash == Hash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Elements[Index]), Key))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	FORCEINLINE int32 FindIndex(KeyInitType Key) const
	{
		if (NumElements == 0)
		{
			return INDEX_NONE;
		}
		return FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key);
	}

	// Places an element known not to clash into a slot (reusing the most recently freed one). KnownBucket:
	// the hash's bucket when the caller has just looked for the key there.
	int32 InsertNew(uint32 Hash, ElementType&& Element, uint32 KnownBucket = ~0u)
	{
		int32 Index;
		if (FirstFree != INDEX_NONE)
		{
			Index = FirstFree;
			FirstFree = Slots[Index].Next;
			--NumFree;
			::new (static_cast<void*>(Elements + Index)) ElementType(static_cast<ElementType&&>(Element));
		}
		else
		{
			Index = Slots.Num();
			if (Index >= ElementsMax)
			{
				// A first few elements, then geometric growth: small sets (most of them) stay small.
				const int64 Wanted = ElementsMax == 0 ? 4 : (int64)ElementsMax + 3 * (int64)ElementsMax / 8 + 16;
				ReallocateElements(Wanted > 0x7fffffff ? 0x7fffffff : (int32)Wanted);
			}
			::new (static_cast<void*>(Elements + Index)) ElementType(static_cast<ElementType&&>(Element));
			Slots.AddUninitialized(1);
		}
		FSlotInfo& Slot = Slots.GetData()[Index];
		Slot.bAllocated = 1;
		Slot.KeyHash = Hash;
		++NumElements;
		if (Buckets.Num() == 0)
		{
			// Up to MaxUnhashed elements are found without buckets.
			Slot.Next = INDEX_NONE;
			if (NumElements > MaxUnhashed)
			{
				Rehash(BucketCountFor(NumElements));
			}
		}
		else if (NumElements > Buckets.Num())
		{
			Rehash(BucketCountFor(NumElements));
		}
		else
		{
			int32& Head = Buckets.GetData()[KnownBucket != ~0u ? KnownBucket : BucketOf(Hash)];
			Slot.Next = Head;
			Head = Index;
			if (Slot.Next != INDEX_NONE && !bKeyedBuckets) [[unlikely]]
			{
				KeyBucketsIfCrowded(Slot.Next, Hash);
			}
		}
		return Index;
	}

	void AddNoCheck(ElementType&& Element)
	{
		const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
		InsertNew(Hash, static_cast<ElementType&&>(Element));
	}

	void RemoveIndex(int32 Index)
	{
		FSlotInfo* SlotData = Slots.GetData();
		if (Buckets.Num() > 0)
		{
			const uint32 Hash = SlotData[Index].KeyHash;
			int32* Link = &Buckets.GetData()[BucketOf(Hash)];
			while (*Link != Index)
			{
				check(*Link != INDEX_NONE);
				Link = &SlotData[*Link].Next;
			}
			*Link = SlotData[Index].Next;
		}
		Elements[Index].~ElementType();
		SlotData[Index].bAllocated = 0;
		SlotData[Index].Next = FirstFree;
		FirstFree = Index;
		++NumFree;
		--NumElements;
	}

	void Rehash(int32 NewBucketCount)
	{
		Buckets.SetNumUninitialized(NewBucketCount);
		for (int32& Head : Buckets)
		{
			Head = INDEX_NONE;
		}
		const uint32 Mask = (uint32)(NewBucketCount - 1);
		FSlotInfo* SlotData = Slots.GetData();
		int32* Heads = Buckets.GetData();
		const int32 NumSlots = Slots.Num();
		const auto Link = [SlotData, Heads, NumSlots](auto BucketHash) {
			for (int32 Index = 0; Index < NumSlots; ++Index)
			{
				if (SlotData[Index].bAllocated)
				{
					int32& Head = Heads[BucketHash(SlotData[Index].KeyHash)];
					SlotData[Index].Next = Head;
					Head = Index;
				}
			}
		};
		if (bKeyedBuckets)
		{
			Link([Mask](uint32 Hash) { return UE::Core::KeyedBucketHash(Hash) & Mask; });
		}
		else
		{
			Link([Mask](uint32 Hash) { return Hash & Mask; });
		}
	}

	void RebuildFreeList()
	{
		FirstFree = INDEX_NONE;
		NumFree = 0;
		// Keep the most recently freed first is no longer known; lowest index first is a fine order.
		for (int32 Index = Slots.Num() - 1; Index >= 0; --Index)
		{
			if (!Slots[Index].bAllocated)
			{
				Slots[Index].Next = FirstFree;
				FirstFree = Index;
				++NumFree;
			}
		}
	}

	void ReallocateElements(int32 NewMax)
	{
		check(NewMax >= Slots.Num());
		if (NewMax == 0)
		{
			FreeElements();
			return;
		}
		ElementType* NewElements = static_cast<ElementType*>(UE::Core::Private::ContainerMalloc(sizeof(ElementType) * (size_t)NewMax, alignof(ElementType)));
		const FSlotInfo* SlotData = Slots.GetData();
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			if (SlotData[Index].bAllocated)
			{
				UE::Core::Private::RelocateItems(NewElements + Index, Elements + Index, 1);
			}
		}
		UE::Core::Private::ContainerFree(Elements, sizeof(ElementType) * (size_t)ElementsMax, alignof(ElementType));
		Elements = NewElements;
		ElementsMax = NewMax;
	}

	void DestroyAll()
	{
		if constexpr (!std::is_trivially_destructible_v<ElementType>)
		{
			const FSlotInfo* SlotData = Slots.GetData();
			for (int32 Index = 0; Index < Slots.Num(); ++Index)
			{
				if (SlotData[Index].bAllocated)
				{
					Elements[Index].~ElementType();
				}
			}
		}
		NumElements = 0;
	}

	void FreeElements()
	{
		UE::Core::Private::ContainerFree(Elements, sizeof(ElementType) * (size_t)ElementsMax, alignof(ElementType));
		Elements = nullptr;
		ElementsMax = 0;
	}

	// Moves every element out in iteration order and leaves the set empty (memory kept).
	void MoveOutElements(TArray<ElementType>& Out)
	{
		Out.Reserve(NumElements);
		const FSlotInfo* SlotData = Slots.GetData();
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			if (SlotData[Index].bAllocated)
			{
				Out.Add(static_cast<ElementType&&>(Elements[Index]));
			}
		}
		Reset();
	}

	// Copies the slot layout too (free slots included), so the copy reuses slots like the original.
	// Expects this set to be empty.
	void CopyFrom(const TSet& Other)
	{
		const int32 NumSlots = Other.Slots.Num();
		if (NumSlots > ElementsMax)
		{
			ReallocateElements(NumSlots);
		}
		const FSlotInfo* OtherSlots = Other.Slots.GetData();
		for (int32 Index = 0; Index < NumSlots; ++Index)
		{
			if (OtherSlots[Index].bAllocated)
			{
				::new (static_cast<void*>(Elements + Index)) ElementType(Other.Elements[Index]);
			}
		}
		Slots = Other.Slots;
		Buckets = Other.Buckets;
		bKeyedBuckets = Other.bKeyedBuckets;
		NumElements = Other.NumElements;
		FirstFree = Other.FirstFree;
		NumFree = Other.NumFree;
	}

	void StealFrom(TSet& Other) noexcept
	{
		Elements = Other.Elements;
		ElementsMax = Other.ElementsMax;
		Slots = static_cast<TArray<FSlotInfo>&&>(Other.Slots);
		Buckets = static_cast<TArray<int32>&&>(Other.Buckets);
		bKeyedBuckets = Other.bKeyedBuckets;
		NumElements = Other.NumElements;
		FirstFree = Other.FirstFree;
		NumFree = Other.NumFree;
		Other.Elements = nullptr;
		Other.ElementsMax = 0;
		Other.NumElements = 0;
		Other.FirstFree = INDEX_NONE;
		Other.NumFree = 0;
	}

	ElementType* Elements = nullptr;
	int32 ElementsMax = 0;
	TArray<FSlotInfo> Slots;
	TArray<int32> Buckets;
	bool bKeyedBuckets = KeyFuncs::bAllowDuplicateKeys;
	int32 NumElements = 0;
	int32 FirstFree = INDEX_NONE;
	int32 NumFree = 0;
};

template <typename E, typename K, typename A>
struct TIsBitwiseRelocatable<TSet<E, K, A>> { enum { Value = true }; };
