// Property values on the wire.
#include "NetSerialization.h"

#include "Misc/LimitSetting.h"
#include "UObject/Class.h"
#include "UObject/CoreStructs.h"
#include "UObject/UnrealType.h"

#include <cstring>

namespace UE::Net::Private
{
	namespace NetSerializationLimits
	{
		// Defaults must stay above the settings: objects in one file are built in the order they
		// are defined, and each setting below reads its default from here.
		const FNetReadLimits Defaults;
		const TLimitSetting<int64> StringChars(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxStringChars"), Defaults.MaxStringChars, 1, MaxMessageBytes);
		const TLimitSetting<int64> ArrayBytes(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxArrayBytes"), Defaults.MaxArrayBytes, 1, int64(1) << 40);
		const TLimitSetting<int32> Subobjects(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxSubobjectsPerActor"), Defaults.MaxSubobjectsPerActor, 1);
		const TLimitSetting<int32> MissingReferences(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxMissingReferencesPerMessage"), Defaults.MaxMissingReferencesPerMessage, 1);
		const TLimitSetting<int64> HeldBytes(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxHeldBytes"), Defaults.MaxHeldBytes, 1, int64(1) << 40);
		const TLimitSetting<int32> ItemsPerDelta(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxItemsPerDelta"), Defaults.MaxItemsPerDelta, 1);
		const TLimitSetting<int32> CallElements(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxCallElements"), Defaults.MaxCallElements, 1);
	}

	// Starts from a default-built FNetReadLimits, so a limit that has no setting here keeps the
	// default of its type.
	FNetReadLimits FNetReadLimits::FromSettings()
	{
		using namespace NetSerializationLimits;
		FNetReadLimits Limits;
		// The setting is held as int64 but the limit is a uint32, so this narrowing relies on the
		// setting's range, 1 to MaxMessageBytes.
		Limits.MaxStringChars = static_cast<uint32>(StringChars.Get());
		Limits.MaxArrayBytes = ArrayBytes.Get();
		Limits.MaxSubobjectsPerActor = Subobjects.Get();
		Limits.MaxMissingReferencesPerMessage = MissingReferences.Get();
		Limits.MaxHeldBytes = HeldBytes.Get();
		Limits.MaxItemsPerDelta = ItemsPerDelta.Get();
		Limits.MaxCallElements = CallElements.Get();
		return Limits;
	}

	namespace
	{
		// Callers go on to cast the property to FObjectPropertyBase, so a kind added here must
		// derive from it. Soft references are not among them and take the text branch.
		bool IsReferenceProperty(const FProperty* Property)
		{
			return Property->IsA(FObjectProperty::StaticClass()) || Property->IsA(FWeakObjectProperty::StaticClass());
		}

		// The iterator tests true only when there is a first property. A struct with none would be
		// written as nothing at all by the member loop, so it falls through to the text form
		// instead.
		bool StructHasProperties(const UScriptStruct* Struct)
		{
			return Struct != nullptr && TFieldIterator<FProperty>(Struct);
		}

		// A transform travels as its ten numbers (rotation, translation, scale), exactly.
		bool IsTransform(const FProperty* Property)
		{
			const FStructProperty* Struct = CastField<FStructProperty>(Property);
			return Struct != nullptr && Struct->GetStruct() == TBaseStructure<FTransform>::Get();
		}

		void WriteTransform(FNetWriter& Writer, const FTransform& T)
		{
			const FQuat Q = T.GetRotation();
			const FVector L = T.GetTranslation();
			const FVector S = T.GetScale3D();
			// The order of this list is the wire format: ReadTransform takes rotation from places
			// 0 to 3, translation from 4 to 6 and scale from 7 to 9. Change both together.
			for (const double V : {Q.X, Q.Y, Q.Z, Q.W, L.X, L.Y, L.Z, S.X, S.Y, S.Z})
			{
				Writer.WriteDouble(V);
			}
		}

		bool ReadTransform(FNetReader& Reader, FTransform& Out)
		{
			double V[10];
			for (double& Value : V)
			{
				Value = Reader.ReadDouble();
			}
			// One check after all ten reads is enough, as nothing has touched Out yet: a message
			// that ends early leaves the old transform as it was.
			if (Reader.IsError())
			{
				return false;
			}
			Out.SetRotation(FQuat(V[0], V[1], V[2], V[3]));
			Out.SetTranslation(FVector(V[4], V[5], V[6]));
			Out.SetScale3D(FVector(V[7], V[8], V[9]));
			return true;
		}
	}

	// No type tag goes on the wire. ReadValue picks its branch from the property alone, so both
	// functions must test the kinds in the same order and both sides must have the same property.
	void WriteValue(FNetWriter& Writer, const FProperty* Property, const void* ValuePtr, INetObjectMap& Map, int32 Depth)
	{
		if (Depth > MaxValueDepth)
		{
			return;
		}
		if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
		{
			Writer.WriteBool(Bool->GetPropertyValue(ValuePtr));
		}
		else if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
		{
			WriteValue(Writer, Enum->GetUnderlyingProperty(), ValuePtr, Map, Depth + 1);
		}
		else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
		{
			// Width is not sent either: a float is widened to double, which holds it exactly, and
			// every integer goes as an int64. The reader's property narrows the value back to its
			// own size.
			if (Numeric->IsFloatingPoint())
			{
				Writer.WriteDouble(Numeric->GetFloatingPointPropertyValue(ValuePtr));
			}
			else
			{
				Writer.WriteI64(Numeric->GetSignedIntPropertyValue(ValuePtr));
			}
		}
		else if (CastField<FStrProperty>(Property) != nullptr)
		{
			Writer.WriteString(*static_cast<const FString*>(ValuePtr));
		}
		else if (CastField<FNameProperty>(Property) != nullptr)
		{
			// A name goes as its characters because its index in the name table means something
			// only inside this process.
			Writer.WriteString(static_cast<const FName*>(ValuePtr)->ToString());
		}
		else if (CastField<FTextProperty>(Property) != nullptr)
		{
			// Only the displayed string travels. The other side rebuilds the text with FromString,
			// so a localization key does not survive the trip.
			Writer.WriteString(static_cast<const FText*>(ValuePtr)->ToString());
		}
		else if (IsReferenceProperty(Property))
		{
			const FObjectPropertyBase* Object = static_cast<const FObjectPropertyBase*>(Property);
			Map.WriteObject(Writer, Object->GetObjectPropertyValue(ValuePtr));
		}
		else if (IsTransform(Property))
		{
			// This branch has to come before the struct branch, which would otherwise take a
			// transform whenever its struct has properties of its own.
			WriteTransform(Writer, *static_cast<const FTransform*>(ValuePtr));
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property); Struct != nullptr && StructHasProperties(Struct->GetStruct()))
		{
			// Members follow each other with no count or names, so the two sides must list the
			// same properties in the same order. WriteProperty is used rather than WriteValue
			// because a member may be a fixed-size array.
			for (TFieldIterator<FProperty> It(Struct->GetStruct()); It; ++It)
			{
				WriteProperty(Writer, *It, ValuePtr, Map);
			}
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			FScriptArrayHelper Helper(Array, ValuePtr);
			// The count is written for an empty array too. A 0 is what makes the reader empty an
			// array that held elements before.
			Writer.WriteU32(static_cast<uint32>(Helper.Num()));
			for (int32 I = 0; I < Helper.Num(); ++I)
			{
				WriteValue(Writer, Array->Inner, Helper.GetRawPtr(I), Map, Depth + 1);
			}
		}
		else
		{
			// Maps, sets, soft references and intrinsic structs travel as their text form.
			FString Text;
			Property->ExportTextItem_Direct(Text, ValuePtr, nullptr, nullptr, PPF_None);
			Writer.WriteString(Text);
		}
	}

	// Reads what WriteValue wrote straight into ValuePtr, which must already be a built value,
	// since strings and arrays are assigned over it. Nothing here sets bUnresolved back to false,
	// so the caller clears it first. After a failure, members and elements read earlier keep their
	// new values; ReadPropertyWhole exists for callers that cannot accept that.
	bool ReadValue(FNetReader& Reader, const FProperty* Property, void* ValuePtr, INetObjectMap& Map, bool& bUnresolved, int32 Depth)
	{
		if (Depth > MaxValueDepth)
		{
			Reader.SetError();
			return false;
		}
		if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
		{
			Bool->SetPropertyValue(ValuePtr, Reader.ReadBool());
		}
		else if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
		{
			return ReadValue(Reader, Enum->GetUnderlyingProperty(), ValuePtr, Map, bUnresolved, Depth + 1);
		}
		else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
		{
			if (Numeric->IsFloatingPoint())
			{
				const double V = Reader.ReadDouble();
				// Storing only after the check keeps the old number when the message ran out in
				// the middle of this one.
				if (!Reader.IsError())
				{
					Numeric->SetFloatingPointPropertyValue(ValuePtr, V);
				}
			}
			else
			{
				const int64 V = Reader.ReadI64();
				if (!Reader.IsError())
				{
					Numeric->SetIntPropertyValue(ValuePtr, V);
				}
			}
		}
		else if (CastField<FStrProperty>(Property) != nullptr)
		{
			FString V = Reader.ReadString();
			// The charge is the string's allocated size, taken before the move, because that same
			// allocation is what the property will own afterwards.
			if (!Reader.IsError() && Reader.TakeHeldBytes(int64(V.GetAllocatedSize())))
			{
				*static_cast<FString*>(ValuePtr) = MoveTemp(V);
			}
		}
		else if (CastField<FNameProperty>(Property) != nullptr)
		{
			// A name from a peer is looked up, never added to the process's names (which are kept
			// until it ends): a name this side does not know is None, as no bone, socket or tag here has it.
			const FString V = Reader.ReadString();
			if (!Reader.IsError())
			{
				*static_cast<FName*>(ValuePtr) = FName(*V, FNAME_Find);
			}
		}
		else if (CastField<FTextProperty>(Property) != nullptr)
		{
			const FString V = Reader.ReadString();
			if (!Reader.IsError() && Reader.TakeHeldBytes(int64(V.GetAllocatedSize())))
			{
				*static_cast<FText*>(ValuePtr) = FText::FromString(V);
			}
		}
		else if (IsReferenceProperty(Property))
		{
			const FObjectPropertyBase* Object = static_cast<const FObjectPropertyBase*>(Property);
			UObject* Found = Map.ReadObject(Reader, bUnresolved);
			if (!Reader.IsError())
			{
				// A reference of the wrong class is dropped rather than stored.
				UClass* Expected = Object->PropertyClass;
				// A null from the map is stored as null, with bUnresolved telling the caller
				// whether the object may still turn up. An object of the wrong class also becomes
				// null, but the read goes on: the reader is not put in error.
				Object->SetObjectPropertyValue(ValuePtr, (Found != nullptr && Expected != nullptr && !Found->IsA(Expected)) ? nullptr : Found);
			}
		}
		else if (IsTransform(Property))
		{
			return ReadTransform(Reader, *static_cast<FTransform*>(ValuePtr));
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property); Struct != nullptr && StructHasProperties(Struct->GetStruct()))
		{
			for (TFieldIterator<FProperty> It(Struct->GetStruct()); It; ++It)
			{
				if (!ReadProperty(Reader, *It, ValuePtr, Map, bUnresolved))
				{
					return false;
				}
			}
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			// Every element takes at least one byte on the wire.
			const int32 Count = Reader.ReadCount(1);
			// Elements are built before they are read: their memory is capped as well, one array and
			// all that the values being read hold, and a call's lists by their elements.
			const int64 Bytes = static_cast<int64>(Count) * FMath::Max(Array->Inner->ElementSize, 1);
			// Bytes is worked out in 64 bits because the product can pass int32: 200,000,000
			// elements of 16 bytes are 3,200,000,000 bytes. A size equal to the limit is still
			// accepted.
			if (Reader.IsError() || Bytes > Reader.GetLimits().MaxArrayBytes)
			{
				Reader.SetError();
				return false;
			}
			// Both budgets are charged before Resize, so a short message that names a huge count
			// is turned down before its elements are allocated.
			if (!Reader.TakeElements(Count) || !Reader.TakeHeldBytes(Bytes))
			{
				return false;
			}
			FScriptArrayHelper Helper(Array, ValuePtr);
			Helper.Resize(Count);
			for (int32 I = 0; I < Count; ++I)
			{
				// Elements after the one that failed stay as Resize built them, so the array can
				// still be destroyed normally.
				if (!ReadValue(Reader, Array->Inner, Helper.GetRawPtr(I), Map, bUnresolved, Depth + 1))
				{
					return false;
				}
			}
		}
		else
		{
			// The text's characters stand for what a map or set made of it holds until the value is
			// measured (MeasureHeldBytes).
			const FString Text = Reader.ReadString();
			// The order of the tests matters: the text is parsed only once it was read whole and
			// its size was charged. A null from the import means it did not parse, which is
			// treated like a damaged message.
			if (!Reader.IsError() && Reader.TakeHeldBytes(int64(Text.GetAllocatedSize()))
				&& Property->ImportText_Direct(*Text, ValuePtr, nullptr, PPF_PeerText) == nullptr)
			{
				Reader.SetError();
			}
		}
		// Branches that merely skipped their store on an error end up here, so the reader's state
		// decides the result for them.
		return !Reader.IsError();
	}

	void WriteProperty(FNetWriter& Writer, const FProperty* Property, const void* Container, INetObjectMap& Map)
	{
		// ArrayDim is 1 for an ordinary member and 4 for one declared as int32 Slots[4]. It is not
		// sent, as both sides know it from the property.
		for (int32 I = 0; I < Property->ArrayDim; ++I)
		{
			WriteValue(Writer, Property, Property->ContainerPtrToValuePtr<void>(Container, I), Map);
		}
	}

	bool ReadProperty(FNetReader& Reader, const FProperty* Property, void* Container, INetObjectMap& Map, bool& bUnresolved)
	{
		for (int32 I = 0; I < Property->ArrayDim; ++I)
		{
			if (!ReadValue(Reader, Property, Property->ContainerPtrToValuePtr<void>(Container, I), Map, bUnresolved))
			{
				return false;
			}
		}
		return true;
	}

	namespace
	{
		// Whether a value of the property holds memory of its own beside its place in its container.
		bool HoldsMemory(const FProperty* Property, int32 Depth = 0)
		{
			if (Depth > MaxValueDepth)
			{
				return false;
			}
			// A container counts whatever its elements are, and even while it is empty: the
			// question is about the kind of property, not about a particular value.
			if (CastField<FStrProperty>(Property) != nullptr || CastField<FTextProperty>(Property) != nullptr || CastField<FArrayProperty>(Property) != nullptr
				|| CastField<FMapProperty>(Property) != nullptr || CastField<FSetProperty>(Property) != nullptr)
			{
				return true;
			}
			if (const FStructProperty* Struct = CastField<FStructProperty>(Property); Struct != nullptr && Struct->GetStruct() != nullptr)
			{
				for (TFieldIterator<FProperty> It(Struct->GetStruct()); It; ++It)
				{
					if (HoldsMemory(*It, Depth + 1))
					{
						return true;
					}
				}
			}
			return false;
		}

		// What a map's or set's element takes beside its key and value: its place in the table.
		constexpr int64 TableEntryBytes = 16;

		// Counts only what lies outside the value's own place, since whoever holds the value has
		// counted that place already. An array of 3 strings with 16-byte elements, whose
		// characters take 20, 40 and 0 bytes, gives 3 * 16 + 60 = 108.
		int64 HeldBytesOfValue(const FProperty* Property, const void* ValuePtr, int32 Depth)
		{
			if (Depth > MaxValueDepth)
			{
				return 0;
			}
			if (CastField<FStrProperty>(Property) != nullptr)
			{
				return int64(static_cast<const FString*>(ValuePtr)->GetAllocatedSize());
			}
			if (CastField<FTextProperty>(Property) != nullptr)
			{
				return int64(static_cast<const FText*>(ValuePtr)->ToString().GetAllocatedSize());
			}
			if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			{
				FScriptArrayHelper Helper(Array, ValuePtr);
				int64 Bytes = int64(Helper.Num()) * FMath::Max(Array->Inner->ElementSize, 1);
				// Asked once for the element type, so a list of 10,000 integers costs one
				// multiplication and no walk over its elements.
				if (HoldsMemory(Array->Inner, Depth + 1))
				{
					for (int32 I = 0; I < Helper.Num(); ++I)
					{
						Bytes += HeldBytesOfValue(Array->Inner, Helper.GetRawPtr(I), Depth + 1);
					}
				}
				return Bytes;
			}
			if (const FMapProperty* Map = CastField<FMapProperty>(Property))
			{
				FScriptMapHelper Helper(Map, ValuePtr);
				// With 4-byte keys and 8-byte values, 100 entries count as 100 * (4 + 8 + 16) =
				// 2800 bytes. Strings or lists inside the keys and values are added below.
				int64 Bytes = int64(Helper.Num()) * (Map->KeyProp->ElementSize + Map->ValueProp->ElementSize + TableEntryBytes);
				if (HoldsMemory(Map->KeyProp, Depth + 1) || HoldsMemory(Map->ValueProp, Depth + 1))
				{
					Helper.ForEach([&](void* Key, void* Value) {
						Bytes += HeldBytesOfValue(Map->KeyProp, Key, Depth + 1) + HeldBytesOfValue(Map->ValueProp, Value, Depth + 1);
					});
				}
				return Bytes;
			}
			if (const FSetProperty* Set = CastField<FSetProperty>(Property))
			{
				FScriptSetHelper Helper(Set, ValuePtr);
				int64 Bytes = int64(Helper.Num()) * (Set->ElementProp->ElementSize + TableEntryBytes);
				if (HoldsMemory(Set->ElementProp, Depth + 1))
				{
					Helper.ForEach([&](void* Element) { Bytes += HeldBytesOfValue(Set->ElementProp, Element, Depth + 1); });
				}
				return Bytes;
			}
			if (const FStructProperty* Struct = CastField<FStructProperty>(Property); Struct != nullptr && Struct->GetStruct() != nullptr)
			{
				// Starts at 0, not at the struct's size, because its members lie in the place its
				// holder has counted.
				int64 Bytes = 0;
				for (TFieldIterator<FProperty> It(Struct->GetStruct()); It; ++It)
				{
					if (HoldsMemory(*It, Depth + 1))
					{
						for (int32 I = 0; I < It->ArrayDim; ++I)
						{
							Bytes += HeldBytesOfValue(*It, It->ContainerPtrToValuePtr<void>(ValuePtr, I), Depth + 1);
						}
					}
				}
				return Bytes;
			}
			// Numbers, bools, names and object references keep all their bytes in place. An object
			// that is referred to is not counted as held.
			return 0;
		}
	}

	int64 MeasureHeldBytes(const FProperty* Property, const void* Container)
	{
		if (!HoldsMemory(Property))
		{
			return 0;
		}
		int64 Bytes = 0;
		for (int32 I = 0; I < Property->ArrayDim; ++I)
		{
			Bytes += HeldBytesOfValue(Property, Property->ContainerPtrToValuePtr<void>(Container, I), 0);
		}
		return Bytes;
	}

	// Reads into a separate buffer, swaps its bytes with the property's once every element has
	// arrived, then destroys whatever the buffer holds. Each value thus has one owner at any time,
	// on success and on failure.
	bool ReadPropertyWhole(FNetReader& Reader, const FProperty* Property, void* Container, INetObjectMap& Map, bool& bUnresolved)
	{
		if (!HoldsMemory(Property))
		{
			// A plain value is read in place, so a struct of numbers or a fixed-size array can be
			// left partly new when the read fails.
			return ReadProperty(Reader, Property, Container, Map, bUnresolved);
		}
		// A value of its own, moved into place (the property's values move by their bytes) only once
		// it is read whole; what it holds then is the old value, which goes with it.
		const int32 Size = Property->ElementSize;
		const int32 Bytes = Size * Property->ArrayDim;
		TArray<uint8> Read;
		Read.SetNumZeroed(FMath::Max(Bytes, 1));
		for (int32 I = 0; I < Property->ArrayDim; ++I)
		{
			// Every element is built before any is read, so ReadValue has real values to assign to
			// and the destroying loop below can run over all of them even if reading stopped at
			// the first.
			Property->InitializeValue(Read.GetData() + I * Size);
		}
		bool bWhole = true;
		for (int32 I = 0; I < Property->ArrayDim && bWhole; ++I)
		{
			bWhole = ReadValue(Reader, Property, Read.GetData() + I * Size, Map, bUnresolved);
		}
		if (bWhole)
		{
			uint8* Place = Property->ContainerPtrToValuePtr<uint8>(Container);
			TArray<uint8> Old;
			// Old carries raw bytes only. Freeing it runs no destructor of the property's type, so
			// the old value is not released twice.
			Old.Append(Place, Bytes);
			std::memcpy(Place, Read.GetData(), size_t(Bytes));
			std::memcpy(Read.GetData(), Old.GetData(), size_t(Bytes));
		}
		for (int32 I = 0; I < Property->ArrayDim; ++I)
		{
			// After a swap these are the old values; after a failure they are the new ones, read
			// in part. Leaving this loop out would leak their strings and lists either way.
			Property->DestroyValue(Read.GetData() + I * Size);
		}
		return bWhole;
	}

	namespace
	{
		// A parameter declared const FString& carries both the out and the const flag and is sent;
		// an int32& carries only the out flag and is not. Writer and reader share this test, which
		// keeps their parameter lists in step.
		bool IsSentParameter(const FProperty* Property)
		{
			if (!Property->HasAnyPropertyFlags(CPF_Parm) || Property->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				return false;
			}
			// Out parameters that are not const references are results, not inputs.
			return !Property->HasAnyPropertyFlags(CPF_OutParm) || Property->HasAnyPropertyFlags(CPF_ConstParm);
		}
	}

	void WriteParameters(FNetWriter& Writer, const UFunction* Function, const void* Parms, INetObjectMap& Map)
	{
		for (TFieldIterator<FProperty> It(Function); It; ++It)
		{
			if (IsSentParameter(*It))
			{
				WriteProperty(Writer, *It, Parms, Map);
			}
		}
	}

	bool ReadParameters(FNetReader& Reader, const UFunction* Function, void* Parms, INetObjectMap& Map)
	{
		for (TFieldIterator<FProperty> It(Function); It; ++It)
		{
			if (IsSentParameter(*It))
			{
				// The flag is dropped after each parameter: a call does not wait for an object
				// that is unknown here, it gets null in its place.
				bool bUnresolved = false;
				// Reads straight into Parms, which must hold built values beforehand. After a
				// failure the block is partly filled, and its owner still has to destroy it.
				if (!ReadProperty(Reader, *It, Parms, Map, bUnresolved))
				{
					return false;
				}
			}
		}
		return true;
	}
}
