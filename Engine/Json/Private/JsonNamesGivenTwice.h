// Whether an object of a document being scanned names a member twice, names compared as FJsonObject
// compares them (ignoring case), for the readers that refuse such a document. The reader keeps the
// names, each at a place of a buffer of units as its length (two units, low first) and its units,
// while its object is open; this keeps only their places. An object's first few names are compared
// with each new one in turn; past them, its names go into one hash table of the names of all such
// objects, told apart by the object (the keyed string hash: no sender can aim names at one slot).
#pragma once

#include "CoreMinimal.h"
#include "Misc/Crc.h"

namespace UE::Json::Private
{
	class FJsonNamesGivenTwice
	{
	public:
		// An object opens (its names are judged from now on), and the innermost open one closes.
		// Arrays need not be told: no name stands in one but in an object inside it.
		void BeginObject()
		{
			Open.Add({NextObject++, Names.Num(), false});
		}

		void EndObject()
		{
			Names.SetNum(Open.Pop(false).NamesStart, false);
		}

		// Whether the name kept at At of Kept (the buffer's units, wherever it is now) is new to the
		// innermost open object.
		bool IsNew(const TCHAR* Kept, int32 At)
		{
			FOpen& Object = Open.Last();
			int32 Len = 0;
			const TCHAR* Chars = NameAt(Kept, At, Len);
			if (Object.bTabled)
			{
				return AddToTable(Kept, Object.Id, FCrc::Strihash_DEPRECATED(Len, Chars), At, true);
			}
			// A few names are compared as they are (their lengths first): no hash is needed.
			for (int32 Index = Object.NamesStart; Index < Names.Num(); ++Index)
			{
				if (SameName(Kept, Names[Index], Chars, Len))
				{
					return false;
				}
			}
			if (Names.Num() - Object.NamesStart < NamesComparedInTurn)
			{
				Names.Add(At);
				return true;
			}
			// A large object: its names so far move to the table.
			Object.bTabled = true;
			for (int32 Index = Object.NamesStart; Index < Names.Num(); ++Index)
			{
				int32 KeptLen = 0;
				const TCHAR* KeptChars = NameAt(Kept, Names[Index], KeptLen);
				AddToTable(Kept, Object.Id, FCrc::Strihash_DEPRECATED(KeptLen, KeptChars), Names[Index], false);
			}
			Names.SetNum(Object.NamesStart, false);
			return AddToTable(Kept, Object.Id, FCrc::Strihash_DEPRECATED(Len, Chars), At, true);
		}

		// The units of the name kept at At, and their count.
		static const TCHAR* NameAt(const TCHAR* Kept, int32 At, int32& OutLen)
		{
			const TCHAR* Name = Kept + At;
			OutLen = int32(uint32(Name[0]) | (uint32(Name[1]) << 16));
			return Name + 2;
		}

	private:
		// Enough for a frame's head of a few members (a pose's ten) to set up no table.
		static constexpr int32 NamesComparedInTurn = 16;

		struct FOpen
		{
			int32 Id;
			// Where its names start in Names.
			int32 NamesStart;
			bool bTabled;
		};

		struct FTableName
		{
			int32 Object;
			uint32 Hash;
			int32 At;
		};

		// The name kept at At is the name of Chars, as FString's == compares them.
		static bool SameName(const TCHAR* Kept, int32 At, const TCHAR* Chars, int32 Len)
		{
			int32 KeptLen = 0;
			const TCHAR* KeptChars = NameAt(Kept, At, KeptLen);
			if (KeptLen != Len)
			{
				return false;
			}
			for (int32 Index = 0; Index < Len; ++Index)
			{
				if (KeptChars[Index] != Chars[Index] && FChar::ToLower(KeptChars[Index]) != FChar::ToLower(Chars[Index]))
				{
					return false;
				}
			}
			return true;
		}

		// Adds a name of the object Id; false when the object has it already (bCompare false: known new).
		bool AddToTable(const TCHAR* Kept, int32 Id, uint32 Hash, int32 At, bool bCompare)
		{
			if ((TableNames.Num() + 1) * 2 > Slots.Num())
			{
				Rehash(FMath::Max(64, Slots.Num() * 2));
			}
			int32 Len = 0;
			const TCHAR* Chars = bCompare ? NameAt(Kept, At, Len) : nullptr;
			const uint32 Mask = uint32(Slots.Num() - 1);
			const uint32 Mixed = Hash ^ (uint32(Id) * 2654435761u);
			for (uint32 Slot = Mixed & Mask;; Slot = (Slot + 1) & Mask)
			{
				const int32 Index = Slots[Slot];
				if (Index < 0)
				{
					Slots[Slot] = TableNames.Num();
					TableNames.Add({Id, Hash, At});
					return true;
				}
				const FTableName& Name = TableNames[Index];
				if (bCompare && Name.Object == Id && Name.Hash == Hash && SameName(Kept, Name.At, Chars, Len))
				{
					return false;
				}
			}
		}

		void Rehash(int32 NumSlots)
		{
			Slots.Init(-1, NumSlots);
			const uint32 Mask = uint32(NumSlots - 1);
			for (int32 Index = 0; Index < TableNames.Num(); ++Index)
			{
				const FTableName& Name = TableNames[Index];
				uint32 Slot = (Name.Hash ^ (uint32(Name.Object) * 2654435761u)) & Mask;
				while (Slots[Slot] >= 0)
				{
					Slot = (Slot + 1) & Mask;
				}
				Slots[Slot] = Index;
			}
		}

		int32 NextObject = 0;
		TArray<FOpen, TInlineAllocator<16>> Open;
		// The places of the open objects' first names.
		TArray<int32, TInlineAllocator<32>> Names;
		TArray<FTableName> TableNames;
		TArray<int32> Slots;
	};
}
