// The actors a server's flush looks at: every actor of its world but the dormant ones that every
// joined connection holds up to date, which cost the flush nothing until they are woken. Kept in the
// order they came (the world's order after a rebuild); a removal leaves a hole, closed once the holes
// are half the list, so that neither an addition nor a removal walks the actors that live.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"

namespace UE::Net::Private
{
	class FNetworkActorList
	{
	public:
		// Every actor of the world, in its order.
		void Rebuild(const TArray<AActor*>& WorldActors)
		{
			Entries.Reset();
			IndexOf.Reset();
			Holes = 0;
			bStale = false;
			for (AActor* Actor : WorldActors)
			{
				Add(Actor);
			}
		}

		// Asks for a rebuild before the next use (a new world).
		void MarkStale() { bStale = true; }
		bool IsStale() const { return bStale; }

		void Add(AActor* Actor)
		{
			if (Actor == nullptr || bStale || Contains(Actor))
			{
				return;
			}
			if (const int32* Gone = IndexOf.Find(Actor))
			{
				Entries[*Gone] = nullptr;
				++Holes;
			}
			IndexOf.Add(Actor, Entries.Num());
			Entries.Add(Actor);
		}

		void Remove(const AActor* Actor)
		{
			const int32* Found = IndexOf.Find(Actor);
			if (Found == nullptr)
			{
				return;
			}
			Entries[*Found] = nullptr;
			IndexOf.Remove(Actor);
			++Holes;
		}

		bool Contains(const AActor* Actor) const
		{
			// An address may be reused by an actor that came after one that went unseen.
			const int32* Found = IndexOf.Find(Actor);
			return Found != nullptr && Entries[*Found].Get() == Actor;
		}

		// Closes the holes once they are half the list; never while the list is being walked.
		void Compact()
		{
			if (Holes * 2 <= Entries.Num())
			{
				return;
			}
			TArray<TWeakObjectPtr<AActor>> Kept;
			Kept.Reserve(Entries.Num() - Holes);
			IndexOf.Reset();
			for (const TWeakObjectPtr<AActor>& Entry : Entries)
			{
				if (AActor* Actor = Entry.Get())
				{
					IndexOf.Add(Actor, Kept.Num());
					Kept.Add(Actor);
				}
			}
			Entries = MoveTemp(Kept);
			Holes = 0;
		}

		// Places, holes included: Get is null at a hole.
		int32 Num() const { return Entries.Num(); }
		AActor* Get(int32 Index) const { return Entries[Index].Get(); }

	private:
		TArray<TWeakObjectPtr<AActor>> Entries;
		TMap<const AActor*, int32> IndexOf;
		int32 Holes = 0;
		bool bStale = true;
	};
}
