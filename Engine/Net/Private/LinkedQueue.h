// Items in the order they joined a queue, each in one queue of a kind at most, linked through the
// item itself: an item leaves in constant time, so that who comes next is found at the head without
// a look at the others (the door's sockets in their order of arrival, the guests of a standing in the
// order they were placed, the checks waiting for their turn). An item holds a TQueueLink for each
// kind of queue it may be in; LinkOf names that kind's (a static Get(T&)).
#pragma once

template <typename T>
struct TQueueLink
{
	T* Prev = nullptr;
	T* Next = nullptr;
	// The queue it is in (a TLinkedQueue of its kind), null when none.
	void* Queue = nullptr;
};

template <typename T, typename LinkOf>
class TLinkedQueue
{
public:
	TLinkedQueue() = default;
	TLinkedQueue(const TLinkedQueue&) = delete;
	TLinkedQueue& operator=(const TLinkedQueue&) = delete;

	// Joins the tail, leaving the queue of this kind it was in.
	void PushBack(T& Item)
	{
		Leave(Item);
		TQueueLink<T>& Link = LinkOf::Get(Item);
		Link.Queue = this;
		Link.Prev = Tail;
		Link.Next = nullptr;
		(Tail != nullptr ? LinkOf::Get(*Tail).Next : Head) = &Item;
		Tail = &Item;
	}

	void Remove(T& Item)
	{
		TQueueLink<T>& Link = LinkOf::Get(Item);
		if (Link.Queue != this)
		{
			return;
		}
		(Link.Prev != nullptr ? LinkOf::Get(*Link.Prev).Next : Head) = Link.Next;
		(Link.Next != nullptr ? LinkOf::Get(*Link.Next).Prev : Tail) = Link.Prev;
		Link = TQueueLink<T>();
	}

	// Leaves the queue of this kind it is in, if any.
	static void Leave(T& Item)
	{
		if (void* Queue = LinkOf::Get(Item).Queue)
		{
			static_cast<TLinkedQueue*>(Queue)->Remove(Item);
		}
	}

	bool Contains(T& Item) const { return LinkOf::Get(Item).Queue == this; }

	T* Head = nullptr;
	T* Tail = nullptr;
};
