// TIndirectArray: an array of heap objects it owns; elements keep their address when the array grows.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

template <typename T>
class TIndirectArray
{
public:
	TIndirectArray() = default;
	TIndirectArray(const TIndirectArray&) = delete;
	TIndirectArray& operator=(const TIndirectArray&) = delete;
	TIndirectArray(TIndirectArray&& Other) noexcept : Items(MoveTemp(Other.Items)) { Other.Items.Reset(); }
	TIndirectArray& operator=(TIndirectArray&& Other) noexcept
	{
		if (this != &Other)
		{
			Empty();
			Items = MoveTemp(Other.Items);
			Other.Items.Reset();
		}
		return *this;
	}
	~TIndirectArray() { Empty(); }

	int32 Num() const { return Items.Num(); }
	bool IsValidIndex(int32 Index) const { return Items.IsValidIndex(Index); }
	T& operator[](int32 Index) { return *Items[Index]; }
	const T& operator[](int32 Index) const { return *Items[Index]; }
	T& Last() { return *Items.Last(); }
	const T& Last() const { return *Items.Last(); }

	// Takes ownership of Item; returns its index.
	int32 Add(T* Item) { return Items.Add(Item); }
	T& AddDefaulted_GetRef() { return *Items[Items.Add(new T())]; }
	void RemoveAt(int32 Index, int32 Count = 1)
	{
		for (int32 i = Index; i < Index + Count; ++i)
		{
			delete Items[i];
		}
		Items.RemoveAt(Index, Count);
	}
	void Empty(int32 Slack = 0)
	{
		for (T* Item : Items)
		{
			delete Item;
		}
		Items.Empty(Slack);
	}
	void Reset() { Empty(); }
	void Reserve(int32 Count) { Items.Reserve(Count); }

	struct FIterator
	{
		T** Ptr;
		T& operator*() const { return **Ptr; }
		FIterator& operator++() { ++Ptr; return *this; }
		bool operator!=(const FIterator& Other) const { return Ptr != Other.Ptr; }
	};
	struct FConstIterator
	{
		T* const* Ptr;
		const T& operator*() const { return **Ptr; }
		FConstIterator& operator++() { ++Ptr; return *this; }
		bool operator!=(const FConstIterator& Other) const { return Ptr != Other.Ptr; }
	};
	FIterator begin() { return FIterator{Items.GetData()}; }
	FIterator end() { return FIterator{Items.GetData() + Items.Num()}; }
	FConstIterator begin() const { return FConstIterator{Items.GetData()}; }
	FConstIterator end() const { return FConstIterator{Items.GetData() + Items.Num()}; }

private:
	TArray<T*> Items;
};
