// TMap and TMultiMap: hashed key/value containers built on TSet of TPair. Iteration is in insertion
// order, with later adds taking the slots of removed pairs.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"
#include "Containers/Set.h"
#include "Templates/Tuple.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <initializer_list>
#include <type_traits>

// Key access for map pairs: hashing and equality use the key's own GetTypeHash and KeysEqual
// (operator==, with every NaN one key).
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapKeyFuncs
{
	using KeyInitType = typename TCallTraits<KeyType>::ParamType;
	using ElementInitType = const TPair<KeyType, ValueType>&;
	static constexpr bool bAllowDuplicateKeys = bInAllowDuplicateKeys;

	static FORCEINLINE KeyInitType GetSetKey(ElementInitType Element) { return Element.Key; }
	template <typename ComparableKey>
	static FORCEINLINE bool Matches(KeyInitType A, const ComparableKey& B) { return KeysEqual(A, B); }
	template <typename ComparableKey>
	static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key) { return GetTypeHash(Key); }
};

template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapHashableKeyFuncs : TDefaultMapKeyFuncs<KeyType, ValueType, bInAllowDuplicateKeys>
{
};

template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
class TMapBase
{
public:
	using KeyConstPointerType = typename TCallTraits<KeyType>::ParamType;
	using KeyInitType = typename KeyFuncs::KeyInitType;
	using ValueInitType = typename TCallTraits<ValueType>::ParamType;
	using ElementType = TPair<KeyType, ValueType>;
	using ElementSetType = TSet<ElementType, KeyFuncs, SetAllocator>;

protected:
	template <bool bConst>
	class TBaseIterator
	{
		using SetItType = std::conditional_t<bConst, typename ElementSetType::TConstIterator, typename ElementSetType::TIterator>;
		using ItKeyType = std::conditional_t<bConst, const KeyType, KeyType>;
		using ItValueType = std::conditional_t<bConst, const ValueType, ValueType>;
		using ItElementType = std::conditional_t<bConst, const ElementType, ElementType>;

	public:
		explicit TBaseIterator(const SetItType& InIt) : PairIt(InIt) {}

		TBaseIterator& operator++()
		{
			++PairIt;
			return *this;
		}
		explicit operator bool() const { return (bool)PairIt; }
		bool operator!() const { return !(bool)PairIt; }
		bool operator==(const TBaseIterator& Other) const { return PairIt == Other.PairIt; }
		bool operator!=(const TBaseIterator& Other) const { return PairIt != Other.PairIt; }

		ItKeyType& Key() const { return PairIt->Key; }
		ItValueType& Value() const { return PairIt->Value; }
		ItElementType& operator*() const { return *PairIt; }
		ItElementType* operator->() const { return &*PairIt; }
		FSetElementId GetId() const { return PairIt.GetId(); }

	protected:
		SetItType PairIt;
	};

public:
	class TConstIterator : public TBaseIterator<true>
	{
	public:
		explicit TConstIterator(const TMapBase& Map) : TBaseIterator<true>(Map.Pairs.CreateConstIterator()) {}
		explicit TConstIterator(const typename ElementSetType::TConstIterator& It) : TBaseIterator<true>(It) {}
	};

	class TIterator : public TBaseIterator<false>
	{
	public:
		explicit TIterator(TMapBase& Map) : TBaseIterator<false>(Map.Pairs.CreateIterator()) {}
		explicit TIterator(const typename ElementSetType::TIterator& It) : TBaseIterator<false>(It) {}

		// Removes the current pair; ++ then moves to the next one.
		void RemoveCurrent() { this->PairIt.RemoveCurrent(); }
	};

	// Visits only the pairs whose key matches.
	template <bool bConst>
	class TBaseKeyIterator
	{
		using MapType = std::conditional_t<bConst, const TMapBase, TMapBase>;
		using ItKeyType = std::conditional_t<bConst, const KeyType, KeyType>;
		using ItValueType = std::conditional_t<bConst, const ValueType, ValueType>;

	public:
		TBaseKeyIterator(MapType& InMap, KeyInitType InKey) : Map(&InMap), SearchKey(InKey), Index(-1) { Advance(); }

		TBaseKeyIterator& operator++()
		{
			Advance();
			return *this;
		}
		explicit operator bool() const { return Index < Map->Pairs.GetMaxIndex(); }
		bool operator!() const { return !(bool)*this; }
		ItKeyType& Key() const { return Map->Pairs[FSetElementId::FromInteger(Index)].Key; }
		ItValueType& Value() const { return Map->Pairs[FSetElementId::FromInteger(Index)].Value; }
		void RemoveCurrent()
		{
			static_assert(!bConst, "cannot remove through a const iterator");
			Map->Pairs.Remove(FSetElementId::FromInteger(Index));
		}

	private:
		void Advance()
		{
			const int32 MaxIndex = Map->Pairs.GetMaxIndex();
			for (++Index; Index < MaxIndex; ++Index)
			{
				const FSetElementId Id = FSetElementId::FromInteger(Index);
				if (Map->Pairs.IsValidId(Id) && KeyFuncs::Matches(Map->Pairs[Id].Key, SearchKey))
				{
					return;
				}
			}
		}

		MapType* Map;
		KeyType SearchKey;
		int32 Index;
	};
	using TKeyIterator = TBaseKeyIterator<false>;
	using TConstKeyIterator = TBaseKeyIterator<true>;

	// ---- size ----

	FORCEINLINE int32 Num() const { return Pairs.Num(); }
	FORCEINLINE bool IsEmpty() const { return Pairs.IsEmpty(); }
	void Empty(int32 ExpectedNumElements = 0) { Pairs.Empty(ExpectedNumElements); }
	void Reset() { Pairs.Reset(); }
	void Reserve(int32 Number) { Pairs.Reserve(Number); }
	void Shrink() { Pairs.Shrink(); }
	void Compact() { Pairs.Compact(); }
	void CompactStable() { Pairs.CompactStable(); }
	SIZE_T GetAllocatedSize() const { return Pairs.GetAllocatedSize(); }
	int32 GetLongestBucketChain() const { return Pairs.GetLongestBucketChain(); }

	// ---- finding ----

	ValueType* Find(KeyConstPointerType Key)
	{
		ElementType* Pair = Pairs.Find(Key);
		return Pair ? &Pair->Value : nullptr;
	}
	const ValueType* Find(KeyConstPointerType Key) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		return Pair ? &Pair->Value : nullptr;
	}

	// Finds by a precomputed hash (the key type's GetTypeHash of the key) and any key type that
	// compares with the map's keys.
	template <typename ComparableKey>
	ValueType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		ElementType* Pair = Pairs.FindByHash(KeyHash, Key);
		return Pair ? &Pair->Value : nullptr;
	}
	template <typename ComparableKey>
	const ValueType* FindByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		const ElementType* Pair = Pairs.FindByHash(KeyHash, Key);
		return Pair ? &Pair->Value : nullptr;
	}

	ValueType& FindChecked(KeyConstPointerType Key)
	{
		ElementType* Pair = Pairs.Find(Key);
		check(Pair != nullptr);
		return Pair->Value;
	}
	const ValueType& FindChecked(KeyConstPointerType Key) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		check(Pair != nullptr);
		return Pair->Value;
	}

	// A copy of the value, or a default-constructed value when the key is missing.
	ValueType FindRef(KeyConstPointerType Key) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		return Pair ? Pair->Value : ValueType();
	}
	ValueType FindRef(KeyConstPointerType Key, ValueInitType DefaultValue) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		return Pair ? Pair->Value : DefaultValue;
	}

	// The key of the first pair with this value (linear search).
	const KeyType* FindKey(ValueInitType Value) const
	{
		for (const ElementType& Pair : Pairs)
		{
			if (Pair.Value == Value)
			{
				return &Pair.Key;
			}
		}
		return nullptr;
	}

	bool Contains(KeyConstPointerType Key) const { return Pairs.Contains(Key); }

	// ---- arrays of keys and values ----

	template <typename Allocator>
	int32 GetKeys(TArray<KeyType, Allocator>& OutKeys) const
	{
		OutKeys.Reset(Pairs.Num());
		for (const ElementType& Pair : Pairs)
		{
			OutKeys.Add(Pair.Key);
		}
		return OutKeys.Num();
	}

	template <typename OtherKeyFuncs, typename Allocator>
	int32 GetKeys(TSet<KeyType, OtherKeyFuncs, Allocator>& OutKeys) const
	{
		OutKeys.Reset();
		for (const ElementType& Pair : Pairs)
		{
			OutKeys.Add(Pair.Key);
		}
		return OutKeys.Num();
	}

	template <typename Allocator>
	void GenerateKeyArray(TArray<KeyType, Allocator>& OutArray) const
	{
		OutArray.Empty(Pairs.Num());
		for (const ElementType& Pair : Pairs)
		{
			OutArray.Add(Pair.Key);
		}
	}

	template <typename Allocator>
	void GenerateValueArray(TArray<ValueType, Allocator>& OutArray) const
	{
		OutArray.Empty(Pairs.Num());
		for (const ElementType& Pair : Pairs)
		{
			OutArray.Add(Pair.Value);
		}
	}

	TArray<ElementType> Array() const { return Pairs.Array(); }

	// ---- ordering ----

	template <typename PredicateType>
	void KeySort(const PredicateType& Predicate)
	{
		Pairs.Sort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Key, B.Key); });
	}
	template <typename PredicateType>
	void KeyStableSort(const PredicateType& Predicate)
	{
		Pairs.StableSort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Key, B.Key); });
	}
	template <typename PredicateType>
	void ValueSort(const PredicateType& Predicate)
	{
		Pairs.Sort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Value, B.Value); });
	}
	template <typename PredicateType>
	void ValueStableSort(const PredicateType& Predicate)
	{
		Pairs.StableSort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Value, B.Value); });
	}

	// ---- iteration ----

	TIterator CreateIterator() { return TIterator(*this); }
	TConstIterator CreateConstIterator() const { return TConstIterator(*this); }
	TKeyIterator CreateKeyIterator(KeyInitType Key) { return TKeyIterator(*this, Key); }
	TConstKeyIterator CreateConstKeyIterator(KeyInitType Key) const { return TConstKeyIterator(*this, Key); }

	auto begin() { return Pairs.begin(); }
	auto begin() const { return Pairs.begin(); }
	auto end() { return Pairs.end(); }
	auto end() const { return Pairs.end(); }

	// Same pairs regardless of order.
	bool OrderIndependentCompareEqual(const TMapBase& Other) const
	{
		if (Num() != Other.Num())
		{
			return false;
		}
		for (const ElementType& Pair : Pairs)
		{
			const ValueType* OtherValue = Other.Find(Pair.Key);
			if (!OtherValue || !(*OtherValue == Pair.Value))
			{
				return false;
			}
		}
		return true;
	}

protected:
	ElementSetType Pairs;
};

template <typename InKeyType, typename InValueType, typename SetAllocator, typename KeyFuncs>
class TMap : public TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>
{
	using Super = TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>;
	static_assert(!KeyFuncs::bAllowDuplicateKeys, "TMap keys are unique; use TMultiMap");

public:
	using KeyType = InKeyType;
	using ValueType = InValueType;
	using typename Super::ElementType;
	using typename Super::KeyConstPointerType;
	using typename Super::ValueInitType;

	TMap() = default;
	TMap(const TMap&) = default;
	TMap(TMap&&) noexcept = default;
	TMap& operator=(const TMap&) = default;
	TMap& operator=(TMap&&) noexcept = default;

	TMap(std::initializer_list<ElementType> Init)
	{
		this->Reserve((int32)Init.size());
		for (const ElementType& Pair : Init)
		{
			Add(Pair.Key, Pair.Value);
		}
	}

	TMap& operator=(std::initializer_list<ElementType> Init)
	{
		this->Reset();
		for (const ElementType& Pair : Init)
		{
			Add(Pair.Key, Pair.Value);
		}
		return *this;
	}

	// Sets the value for Key, replacing an existing one (the pair keeps its position).
	ValueType& Add(const KeyType& Key, const ValueType& Value) { return Emplace(Key, Value); }
	ValueType& Add(const KeyType& Key, ValueType&& Value) { return Emplace(Key, static_cast<ValueType&&>(Value)); }
	ValueType& Add(KeyType&& Key, const ValueType& Value) { return Emplace(static_cast<KeyType&&>(Key), Value); }
	ValueType& Add(KeyType&& Key, ValueType&& Value) { return Emplace(static_cast<KeyType&&>(Key), static_cast<ValueType&&>(Value)); }
	ValueType& Add(const KeyType& Key) { return Emplace(Key); }
	ValueType& Add(KeyType&& Key) { return Emplace(static_cast<KeyType&&>(Key)); }
	ValueType& Add(const ElementType& Pair) { return Emplace(Pair.Key, Pair.Value); }
	ValueType& Add(ElementType&& Pair) { return Emplace(static_cast<KeyType&&>(Pair.Key), static_cast<ValueType&&>(Pair.Value)); }

	template <typename KeyArg, typename ValueArg>
	ValueType& Emplace(KeyArg&& Key, ValueArg&& Value)
	{
		const FSetElementId Id = this->Pairs.Emplace(ElementType(Forward<KeyArg>(Key), Forward<ValueArg>(Value)));
		return this->Pairs[Id].Value;
	}

	template <typename KeyArg>
	ValueType& Emplace(KeyArg&& Key)
	{
		const FSetElementId Id = this->Pairs.Emplace(ElementType(Forward<KeyArg>(Key), ValueType()));
		return this->Pairs[Id].Value;
	}

	// The value for Key, adding a default-constructed (or the given) value first when missing.
	ValueType& FindOrAdd(const KeyType& Key)
	{
		if (ValueType* Found = this->Find(Key))
		{
			return *Found;
		}
		return Emplace(Key);
	}
	ValueType& FindOrAdd(KeyType&& Key)
	{
		if (ValueType* Found = this->Find(Key))
		{
			return *Found;
		}
		return Emplace(static_cast<KeyType&&>(Key));
	}
	template <typename ValueArg>
	ValueType& FindOrAdd(const KeyType& Key, ValueArg&& Value)
	{
		if (ValueType* Found = this->Find(Key))
		{
			return *Found;
		}
		return Emplace(Key, Forward<ValueArg>(Value));
	}
	template <typename ValueArg>
	ValueType& FindOrAdd(KeyType&& Key, ValueArg&& Value)
	{
		if (ValueType* Found = this->Find(Key))
		{
			return *Found;
		}
		return Emplace(static_cast<KeyType&&>(Key), Forward<ValueArg>(Value));
	}

	int32 Remove(KeyConstPointerType Key) { return this->Pairs.Remove(Key); }

	// Removes Key and copies its value out; false when the key is missing.
	bool RemoveAndCopyValue(KeyConstPointerType Key, ValueType& OutRemovedValue)
	{
		const FSetElementId Id = this->Pairs.FindId(Key);
		if (!Id.IsValidId())
		{
			return false;
		}
		OutRemovedValue = static_cast<ValueType&&>(this->Pairs[Id].Value);
		this->Pairs.Remove(Id);
		return true;
	}

	ValueType FindAndRemoveChecked(KeyConstPointerType Key)
	{
		const FSetElementId Id = this->Pairs.FindId(Key);
		check(Id.IsValidId());
		ValueType Result(static_cast<ValueType&&>(this->Pairs[Id].Value));
		this->Pairs.Remove(Id);
		return Result;
	}

	template <typename OtherAllocator, typename OtherKeyFuncs>
	void Append(const TMap<KeyType, ValueType, OtherAllocator, OtherKeyFuncs>& Other)
	{
		this->Reserve(this->Num() + Other.Num());
		for (const auto& Pair : Other)
		{
			Add(Pair.Key, Pair.Value);
		}
	}

	template <typename OtherAllocator, typename OtherKeyFuncs>
	void Append(TMap<KeyType, ValueType, OtherAllocator, OtherKeyFuncs>&& Other)
	{
		this->Reserve(this->Num() + Other.Num());
		for (auto& Pair : Other)
		{
			Add(static_cast<KeyType&&>(Pair.Key), static_cast<ValueType&&>(Pair.Value));
		}
		Other.Reset();
	}

	template <typename PredicateType>
	TMap FilterByPredicate(PredicateType Pred) const
	{
		TMap Result;
		for (const ElementType& Pair : this->Pairs)
		{
			if (Pred(Pair))
			{
				Result.Add(Pair.Key, Pair.Value);
			}
		}
		return Result;
	}

	ValueType& operator[](KeyConstPointerType Key) { return this->FindChecked(Key); }
	const ValueType& operator[](KeyConstPointerType Key) const { return this->FindChecked(Key); }

	bool operator==(const TMap& Other) const { return this->OrderIndependentCompareEqual(Other); }
	bool operator!=(const TMap& Other) const { return !(*this == Other); }
};

template <typename InKeyType, typename InValueType, typename SetAllocator, typename KeyFuncs>
class TMultiMap : public TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>
{
	using Super = TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>;
	static_assert(KeyFuncs::bAllowDuplicateKeys, "TMultiMap needs key functions that allow duplicates");

public:
	using KeyType = InKeyType;
	using ValueType = InValueType;
	using typename Super::ElementType;
	using typename Super::KeyConstPointerType;
	using typename Super::ValueInitType;

	TMultiMap() = default;

	TMultiMap(std::initializer_list<ElementType> Init)
	{
		for (const ElementType& Pair : Init)
		{
			Add(Pair.Key, Pair.Value);
		}
	}

	// Always adds a new pair, even when the key (or the pair) is already present.
	ValueType& Add(const KeyType& Key, const ValueType& Value) { return Emplace(Key, Value); }
	ValueType& Add(const KeyType& Key, ValueType&& Value) { return Emplace(Key, static_cast<ValueType&&>(Value)); }
	ValueType& Add(KeyType&& Key, const ValueType& Value) { return Emplace(static_cast<KeyType&&>(Key), Value); }
	ValueType& Add(KeyType&& Key, ValueType&& Value) { return Emplace(static_cast<KeyType&&>(Key), static_cast<ValueType&&>(Value)); }
	ValueType& Add(const KeyType& Key) { return Emplace(Key, ValueType()); }

	template <typename KeyArg, typename ValueArg>
	ValueType& Emplace(KeyArg&& Key, ValueArg&& Value)
	{
		const FSetElementId Id = this->Pairs.Emplace(ElementType(Forward<KeyArg>(Key), Forward<ValueArg>(Value)));
		return this->Pairs[Id].Value;
	}

	// Adds the pair unless an equal pair exists.
	ValueType& AddUnique(const KeyType& Key, const ValueType& Value)
	{
		if (ValueType* Found = FindPair(Key, Value))
		{
			return *Found;
		}
		return Add(Key, Value);
	}

	// Values for Key. Without bMaintainOrder the order is unspecified; with it, iteration order.
	template <typename Allocator>
	void MultiFind(KeyConstPointerType Key, TArray<ValueType, Allocator>& OutValues, bool bMaintainOrder = false) const
	{
		(void)bMaintainOrder;
		for (auto It = this->CreateConstKeyIterator(Key); It; ++It)
		{
			OutValues.Add(It.Value());
		}
	}

	template <typename Allocator>
	void MultiFindPointer(KeyConstPointerType Key, TArray<const ValueType*, Allocator>& OutValues, bool bMaintainOrder = false) const
	{
		(void)bMaintainOrder;
		for (auto It = this->CreateConstKeyIterator(Key); It; ++It)
		{
			OutValues.Add(&It.Value());
		}
	}

	template <typename Allocator>
	void MultiFindPointer(KeyConstPointerType Key, TArray<ValueType*, Allocator>& OutValues, bool bMaintainOrder = false)
	{
		(void)bMaintainOrder;
		for (auto It = this->CreateKeyIterator(Key); It; ++It)
		{
			OutValues.Add(&It.Value());
		}
	}

	ValueType* FindPair(KeyConstPointerType Key, ValueInitType Value)
	{
		for (auto It = this->CreateKeyIterator(Key); It; ++It)
		{
			if (It.Value() == Value)
			{
				return &It.Value();
			}
		}
		return nullptr;
	}
	const ValueType* FindPair(KeyConstPointerType Key, ValueInitType Value) const
	{
		for (auto It = this->CreateConstKeyIterator(Key); It; ++It)
		{
			if (It.Value() == Value)
			{
				return &It.Value();
			}
		}
		return nullptr;
	}

	// Removes every pair with this key.
	int32 Remove(KeyConstPointerType Key) { return this->Pairs.Remove(Key); }

	// Removes every pair with this key and value.
	int32 Remove(KeyConstPointerType InKey, ValueInitType InValue)
	{
		const KeyType Key(InKey);
		const ValueType Value(InValue);
		int32 Removed = 0;
		for (auto It = this->CreateKeyIterator(Key); It; ++It)
		{
			if (It.Value() == Value)
			{
				It.RemoveCurrent();
				++Removed;
			}
		}
		return Removed;
	}

	// Removes the first pair with this key and value.
	int32 RemoveSingle(KeyConstPointerType Key, ValueInitType Value)
	{
		for (auto It = this->CreateKeyIterator(Key); It; ++It)
		{
			if (It.Value() == Value)
			{
				It.RemoveCurrent();
				return 1;
			}
		}
		return 0;
	}

	using Super::Num;

	// Number of pairs with this key.
	int32 Num(KeyConstPointerType Key) const
	{
		int32 Count = 0;
		for (auto It = this->CreateConstKeyIterator(Key); It; ++It)
		{
			++Count;
		}
		return Count;
	}

	// Keys without duplicates, in first-seen order.
	template <typename Allocator>
	int32 GetKeys(TArray<KeyType, Allocator>& OutKeys) const
	{
		TSet<KeyType> Seen;
		OutKeys.Reset();
		for (const ElementType& Pair : this->Pairs)
		{
			bool bAlready = false;
			Seen.Add(Pair.Key, &bAlready);
			if (!bAlready)
			{
				OutKeys.Add(Pair.Key);
			}
		}
		return OutKeys.Num();
	}

	bool operator==(const TMultiMap& Other) const
	{
		if (this->Num() != Other.Num())
		{
			return false;
		}
		for (const ElementType& Pair : this->Pairs)
		{
			if (!Other.FindPair(Pair.Key, Pair.Value))
			{
				return false;
			}
		}
		return true;
	}
};

template <typename K, typename V, typename A, typename F>
struct TIsBitwiseRelocatable<TMap<K, V, A, F>> { enum { Value = true }; };
template <typename K, typename V, typename A, typename F>
struct TIsBitwiseRelocatable<TMultiMap<K, V, A, F>> { enum { Value = true }; };
