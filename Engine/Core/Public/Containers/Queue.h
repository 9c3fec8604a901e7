// TQueue: an unbounded lock-free FIFO. Spsc allows one producer and one consumer thread; Mpsc allows
// any number of producer threads and one consumer thread.
#pragma once

#include "CoreTypes.h"
#include "Misc/Optional.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <new>

enum class EQueueMode
{
	Mpsc,
	Spsc,
	SingleThreaded
};

template <typename ItemType, EQueueMode Mode = EQueueMode::Spsc>
class TQueue
{
public:
	using FElementType = ItemType;

	TQueue()
	{
		// Tail always points at a node whose item has been consumed (or the initial empty node).
		FNode* Stub = new FNode();
		Head.store(Stub, std::memory_order_relaxed);
		Tail = Stub;
	}

	TQueue(const TQueue&) = delete;
	TQueue& operator=(const TQueue&) = delete;

	~TQueue()
	{
		// The tail node's item is already gone; every later node still holds one.
		FNode* Node = Tail->NextNode.load(std::memory_order_relaxed);
		delete Tail;
		while (Node != nullptr)
		{
			FNode* Next = Node->NextNode.load(std::memory_order_relaxed);
			Node->GetItem()->~ItemType();
			delete Node;
			Node = Next;
		}
	}

	// Producer side.
	bool Enqueue(const ItemType& Item)
	{
		FNode* Node = new FNode();
		::new (static_cast<void*>(Node->Storage)) ItemType(Item);
		return EnqueueNode(Node);
	}
	bool Enqueue(ItemType&& Item)
	{
		FNode* Node = new FNode();
		::new (static_cast<void*>(Node->Storage)) ItemType(static_cast<ItemType&&>(Item));
		return EnqueueNode(Node);
	}

	// Consumer side: removes the oldest item into OutItem; false when empty.
	bool Dequeue(ItemType& OutItem)
	{
		FNode* Popped = Tail->NextNode.load(std::memory_order_acquire);
		if (Popped == nullptr)
		{
			return false;
		}
		OutItem = static_cast<ItemType&&>(*Popped->GetItem());
		AdvanceTail(Popped);
		return true;
	}

	// Consumer side: removes and returns the oldest item; unset when empty.
	TOptional<ItemType> Dequeue()
	{
		FNode* Popped = Tail->NextNode.load(std::memory_order_acquire);
		if (Popped == nullptr)
		{
			return TOptional<ItemType>();
		}
		TOptional<ItemType> Result(static_cast<ItemType&&>(*Popped->GetItem()));
		AdvanceTail(Popped);
		return Result;
	}

	// Consumer side: removes the oldest item; false when empty.
	bool Pop()
	{
		FNode* Popped = Tail->NextNode.load(std::memory_order_acquire);
		if (Popped == nullptr)
		{
			return false;
		}
		AdvanceTail(Popped);
		return true;
	}

	// Consumer side: removes every item.
	void Empty()
	{
		while (Pop())
		{
		}
	}

	// Consumer side: copies the oldest item without removing it.
	bool Peek(ItemType& OutItem) const
	{
		FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		if (Next == nullptr)
		{
			return false;
		}
		OutItem = *Next->GetItem();
		return true;
	}

	// Consumer side: the oldest item, or nullptr when empty.
	ItemType* Peek()
	{
		FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		return Next ? Next->GetItem() : nullptr;
	}
	const ItemType* Peek() const
	{
		FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		return Next ? Next->GetItem() : nullptr;
	}

	bool IsEmpty() const { return Tail->NextNode.load(std::memory_order_acquire) == nullptr; }

private:
	struct FNode
	{
		std::atomic<FNode*> NextNode{nullptr};
		alignas(ItemType) unsigned char Storage[sizeof(ItemType)];

		ItemType* GetItem() { return std::launder(reinterpret_cast<ItemType*>(Storage)); }
	};

	bool EnqueueNode(FNode* NewNode)
	{
		FNode* OldHead;
		if constexpr (Mode == EQueueMode::Mpsc)
		{
			OldHead = Head.exchange(NewNode, std::memory_order_acq_rel);
		}
		else
		{
			OldHead = Head.load(std::memory_order_relaxed);
			Head.store(NewNode, std::memory_order_relaxed);
		}
		OldHead->NextNode.store(NewNode, std::memory_order_release);
		return true;
	}

	void AdvanceTail(FNode* Popped)
	{
		FNode* OldTail = Tail;
		Tail = Popped;
		// The new tail's item has been consumed; end its lifetime now.
		Popped->GetItem()->~ItemType();
		delete OldTail;
	}

	alignas(64) std::atomic<FNode*> Head;
	alignas(64) FNode* Tail;
};
