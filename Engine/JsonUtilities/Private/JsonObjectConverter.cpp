/*
 * Converts reflected structs to JSON and back by walking their properties at run time. The public
 * functions are thin: they set up an FExporter or FImporter with the flags and options of the call
 * and start it at depth 0. In both, a struct step goes over the fields and a value step picks the
 * conversion by property class, and the two call each other for nested structs and containers
 * until MaxDepth stops them. Text forms go through FJsonSerializer before or after that walk.
 * Import writes straight into the caller's memory, so a failure part-way leaves the fields set so
 * far as they are.
 */
#include "JsonObjectConverter.h"

#include "JsonGlobals.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/CoreStructs.h"

#include <new>

namespace
{
	// Nested structs and containers deeper than a JSON document can be are refused.
	constexpr int32 MaxDepth = UE::Json::MaxNestingDepth;
	// 2^53: up to this magnitude a double holds every integer exactly.
	constexpr int64 MaxExactInteger = int64(1) << 53;

	// Storage for one temporary value of a property (map keys, set elements).
	class FScopedPropertyValue
	{
	public:
		// Takes at least one byte, aligned to 16 or more, and initialises it as the property's
		// type so that an import can assign over a live value. The property is only pointed to and
		// must outlive this object.
		explicit FScopedPropertyValue(const FProperty* InProperty)
			: Property(InProperty)
			, Memory(::operator new(static_cast<size_t>(InProperty->GetSize() > 0 ? InProperty->GetSize() : 1), std::align_val_t(alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16)))
		{
			Property->InitializeValue(Memory);
		}
		~FScopedPropertyValue()
		{
			// The value is destroyed before its memory goes, so that a string or array in it frees
			// what it owns. The delete must name the same alignment as the new.
			Property->DestroyValue(Memory);
			::operator delete(Memory, std::align_val_t(alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16));
		}
		// A copy would destroy and free the same memory twice.
		FScopedPropertyValue(const FScopedPropertyValue&) = delete;
		FScopedPropertyValue& operator=(const FScopedPropertyValue&) = delete;
		void* Get() const { return Memory; }

	private:
		const FProperty* Property;
		void* Memory;
	};

	// A zero CheckFlags lets everything through; otherwise one matching flag is enough. SkipFlags
	// has the last word: with CheckFlags 3 and SkipFlags 2, a property with flag 1 passes and one
	// with flags 1 and 2 does not.
	bool PassesFlags(const FProperty* Property, int64 CheckFlags, int64 SkipFlags)
	{
		if (CheckFlags != 0 && !Property->HasAnyPropertyFlags(static_cast<EPropertyFlags>(CheckFlags)))
		{
			return false;
		}
		return !Property->HasAnyPropertyFlags(static_cast<EPropertyFlags>(SkipFlags));
	}

	// The reason is logged even when the caller asked for none. A later call overwrites the text,
	// so after a nested failure the caller gets the outermost message and the log has the inner
	// ones too.
	void SetFailReason(FText* OutFailReason, const FString& Reason)
	{
		UE_LOG(LogJson, Error, TEXT("%s"), *Reason);
		if (OutFailReason)
		{
			*OutFailReason = FText::FromString(Reason);
		}
	}

	// 9007199254740992 becomes a plain number, 9007199254740993 a number kept as its digits. The
	// range is the same on the negative side.
	TSharedPtr<FJsonValue> IntegerValue(int64 Value)
	{
		if (Value >= -MaxExactInteger && Value <= MaxExactInteger)
		{
			return MakeShared<FJsonValueNumber>(static_cast<double>(Value));
		}
		// Past 2^53 a double would change the number: keep its exact digits.
		return MakeShared<FJsonValueNumberString>(FString(std::string_view(std::to_string(static_cast<long long>(Value)))));
	}

	// Has its own path because a cast to int64 would turn 18446744073709551615 into -1.
	TSharedPtr<FJsonValue> UnsignedValue(uint64 Value)
	{
		if (Value <= static_cast<uint64>(MaxExactInteger))
		{
			return MakeShared<FJsonValueNumber>(static_cast<double>(Value));
		}
		return MakeShared<FJsonValueNumberString>(FString(std::string_view(std::to_string(static_cast<unsigned long long>(Value)))));
	}

	// Name of an enum value without the "EType::" prefix.
	TSharedPtr<FJsonValue> EnumValue(const UEnum* Enum, int64 Value)
	{
		return MakeShared<FJsonValueString>(Enum->GetNameStringByValue(Value));
	}

	// The enum value named Text (short or full name, any case), or a number written as text.
	bool FindEnumValue(const UEnum* Enum, const FString& Text, int64& OutValue)
	{
		// The first entry that matches wins. With no match OutValue is left as it was.
		for (int32 i = 0; i < Enum->NumEnums(); ++i)
		{
			if (Enum->GetNameStringByIndex(i).Equals(Text, ESearchCase::IgnoreCase) || Enum->GetNameByIndex(i).ToString().Equals(Text, ESearchCase::IgnoreCase))
			{
				OutValue = Enum->GetValueByIndex(i);
				return true;
			}
		}
		return false;
	}

	// A null Struct matches nothing, not even a property whose own struct is null.
	bool IsStruct(const FStructProperty* Property, UScriptStruct* Struct)
	{
		return Struct != nullptr && Property->GetStruct() == Struct;
	}

	// Turns values into JSON without changing them. A null result means failure at every level and
	// is passed up, so one value that cannot be converted fails the whole export. ExportCb is
	// borrowed and only has to live as long as the call.
	struct FExporter
	{
		int64 CheckFlags;
		int64 SkipFlags;
		const FJsonObjectConverter::CustomExportCallback* ExportCb;

		// Depth grows by one for a field and by one more for a struct inside it: fields of the
		// outer struct are at 1, a nested struct at 2, its fields at 3. On failure Out keeps the
		// members added before it.
		bool StructToAttributes(const UStruct* StructDefinition, const void* Struct, TMap<FString, TSharedPtr<FJsonValue>>& Out, int32 Depth) const
		{
			if (!StructDefinition || !Struct || Depth > MaxDepth)
			{
				return false;
			}
			for (TFieldIterator<FProperty> It(StructDefinition); It; ++It)
			{
				FProperty* Property = *It;
				if (!PassesFlags(Property, CheckFlags, SkipFlags))
				{
					continue;
				}
				// The value step gets the address of the field itself, not of the struct around
				// it.
				const TSharedPtr<FJsonValue> Value = PropertyValue(Property, Property->ContainerPtrToValuePtr<uint8>(Struct), Depth + 1);
				if (!Value.IsValid())
				{
					UE_LOG(LogJson, Error, TEXT("UStructToJsonObject - Unhandled property type '%s': %s"), *Property->GetClass()->GetName(), *Property->GetName());
					return false;
				}
				// A field PlayerID is written as playerId. Import still finds it, because the
				// lookup there ignores case.
				Out.Add(FJsonObjectConverter::StandardizeCase(Property->GetAuthoredName()), Value);
			}
			return true;
		}

		// A field declared as a fixed-size array becomes a JSON array; with a dimension of 1 it is
		// written as the bare value.
		TSharedPtr<FJsonValue> PropertyValue(FProperty* Property, const void* Value, int32 Depth) const
		{
			if (Property->ArrayDim == 1)
			{
				return ScalarValue(Property, Value, Depth);
			}
			TArray<TSharedPtr<FJsonValue>> Elements;
			for (int32 i = 0; i < Property->ArrayDim; ++i)
			{
				// Elements lie ElementSize bytes apart, so for an int32[3] they are read at
				// offsets 0, 4 and 8.
				const TSharedPtr<FJsonValue> Element = ScalarValue(Property, static_cast<const uint8*>(Value) + static_cast<SIZE_T>(i) * Property->ElementSize, Depth);
				if (!Element.IsValid())
				{
					return nullptr;
				}
				Elements.Add(Element);
			}
			return MakeShared<FJsonValueArray>(MoveTemp(Elements));
		}

		TSharedPtr<FJsonValue> ScalarValue(FProperty* Property, const void* Value, int32 Depth) const
		{
			// Bounds the recursion through containers, which reaches this point without passing
			// the check in StructToAttributes.
			if (Depth > MaxDepth)
			{
				return nullptr;
			}
			// The callback is asked before any built-in rule, for container elements and map keys
			// as well as fields. A valid result is used as it is; a null one means the default
			// conversion applies.
			if (ExportCb && ExportCb->IsBound())
			{
				const TSharedPtr<FJsonValue> Custom = ExportCb->Execute(Property, Value);
				if (Custom.IsValid())
				{
					return Custom;
				}
			}
			// This property wraps the integer that stores it, so the number is read through the
			// underlying property. Without an enum to name it, the number itself is written.
			if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(Property))
			{
				const int64 Number = EnumProperty->GetUnderlyingProperty()->GetSignedIntPropertyValue(Value);
				return EnumProperty->GetEnum() ? EnumValue(EnumProperty->GetEnum(), Number) : IntegerValue(Number);
			}
			if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
			{
				// An integer property can carry an enum as well. This has to come before the
				// number branches, or the value would be written as a number and not by name.
				if (const UEnum* Enum = Numeric->GetIntPropertyEnum())
				{
					return EnumValue(Enum, static_cast<int64>(Numeric->GetUnsignedIntPropertyValue(Value)));
				}
				if (Numeric->IsFloatingPoint())
				{
					return MakeShared<FJsonValueNumber>(Numeric->GetFloatingPointPropertyValue(Value));
				}
				// Unsigned types go through the unsigned getter so that the upper half of uint64
				// does not turn negative.
				if (CastField<FUInt64Property>(Property) || CastField<FUInt32Property>(Property) || CastField<FUInt16Property>(Property) || CastField<FByteProperty>(Property))
				{
					return UnsignedValue(Numeric->GetUnsignedIntPropertyValue(Value));
				}
				return IntegerValue(Numeric->GetSignedIntPropertyValue(Value));
			}
			if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
			{
				return MakeShared<FJsonValueBoolean>(Bool->GetPropertyValue(Value));
			}
			if (CastField<FStrProperty>(Property))
			{
				return MakeShared<FJsonValueString>(*static_cast<const FString*>(Value));
			}
			if (CastField<FNameProperty>(Property))
			{
				return MakeShared<FJsonValueString>(static_cast<const FName*>(Value)->ToString());
			}
			if (CastField<FTextProperty>(Property))
			{
				return MakeShared<FJsonValueString>(static_cast<const FText*>(Value)->ToString());
			}
			if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			{
				FScriptArrayHelper Helper(Array, Value);
				TArray<TSharedPtr<FJsonValue>> Elements;
				// An empty array still gives a valid value, [], since null would mean failure.
				Elements.Reserve(Helper.Num());
				for (int32 i = 0; i < Helper.Num(); ++i)
				{
					const TSharedPtr<FJsonValue> Element = ScalarValue(Array->Inner, Helper.GetRawPtr(i), Depth + 1);
					if (!Element.IsValid())
					{
						return nullptr;
					}
					Elements.Add(Element);
				}
				return MakeShared<FJsonValueArray>(MoveTemp(Elements));
			}
			if (const FSetProperty* Set = CastField<FSetProperty>(Property))
			{
				FScriptSetHelper Helper(Set, Value);
				TArray<TSharedPtr<FJsonValue>> Elements;
				bool bOk = true;
				// The callback returns nothing and so cannot end the walk. After a failure bOk
				// turns the remaining rounds into cheap null entries, and the list is dropped
				// below.
				Helper.ForEach([&](void* Element) {
					const TSharedPtr<FJsonValue> Json = bOk ? ScalarValue(Set->ElementProp, Element, Depth + 1) : TSharedPtr<FJsonValue>();
					bOk = bOk && Json.IsValid();
					Elements.Add(Json);
				});
				return bOk ? TSharedPtr<FJsonValue>(MakeShared<FJsonValueArray>(MoveTemp(Elements))) : TSharedPtr<FJsonValue>();
			}
			if (const FMapProperty* Map = CastField<FMapProperty>(Property))
			{
				FScriptMapHelper Helper(Map, Value);
				const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
				bool bOk = true;
				Helper.ForEach([&](void* Key, void* MapValue) {
					if (!bOk)
					{
						return;
					}
					// The key takes the same path as any value, so the export callback and the
					// enum names apply to it too.
					const TSharedPtr<FJsonValue> KeyJson = ScalarValue(Map->KeyProp, Key, Depth + 1);
					FString KeyText;
					const TSharedPtr<FJsonValue> ValueJson = ScalarValue(Map->ValueProp, MapValue, Depth + 1);
					// The key has to serve as a member name, so it must have a text form. An FGuid
					// key works because it is exported as a string; a struct exported as an object
					// fails the whole map.
					bOk = KeyJson.IsValid() && KeyJson->Type != EJson::Object && KeyJson->Type != EJson::Array && KeyJson->TryGetString(KeyText) && ValueJson.IsValid();
					if (bOk)
					{
						// Keys that give the same name share one member, and the later value
						// stays.
						Object->SetField(KeyText, ValueJson);
					}
				});
				return bOk ? TSharedPtr<FJsonValue>(MakeShared<FJsonValueObject>(Object)) : TSharedPtr<FJsonValue>();
			}
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
			{
				// Dates and guids are written as text instead of by their fields. ScalarFromJson
				// recognises the same two structs when it meets a string, so the two lists must
				// change together.
				if (IsStruct(StructProperty, TBaseStructure<FDateTime>::Get()))
				{
					return MakeShared<FJsonValueString>(static_cast<const FDateTime*>(Value)->ToIso8601());
				}
				if (IsStruct(StructProperty, TBaseStructure<FGuid>::Get()))
				{
					return MakeShared<FJsonValueString>(static_cast<const FGuid*>(Value)->ToString());
				}
				const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
				// The fields go straight into the new object's map, under the same flags and
				// callback as the outer struct.
				if (!StructToAttributes(StructProperty->GetStruct(), Value, Object->Values, Depth + 1))
				{
					return nullptr;
				}
				return MakeShared<FJsonValueObject>(Object);
			}
			// Object references, delegates and anything else: the property's own text.
			FString Text;
			// ScalarFromJson reads this form back with ImportText_Direct.
			Property->ExportTextItem_Direct(Text, Value, nullptr, nullptr, PPF_None, nullptr);
			return MakeShared<FJsonValueString>(Text);
		}
	};

	// Writes JSON into existing memory, which must already hold constructed values of the right
	// types. What the document does not mention keeps its value, and the first failure ends the
	// walk.
	struct FImporter
	{
		int64 CheckFlags;
		int64 SkipFlags;
		bool bStrictMode;
		FText* OutFailReason;

		// Returns false so that a caller can report and leave in one statement.
		bool Fail(const FString& Reason) const
		{
			SetFailReason(OutFailReason, Reason);
			return false;
		}

		// Goes by the struct's fields and not by the document's members, so members without a
		// matching field are ignored, in strict mode too.
		bool AttributesToStruct(const TMap<FString, TSharedPtr<FJsonValue>>& Attributes, const UStruct* StructDefinition, void* OutStruct, int32 Depth) const
		{
			if (!StructDefinition || !OutStruct || Depth > MaxDepth)
			{
				return Fail(TEXT("JsonObjectToUStruct - Invalid struct or nesting too deep"));
			}
			for (TFieldIterator<FProperty> It(StructDefinition); It; ++It)
			{
				FProperty* Property = *It;
				if (!PassesFlags(Property, CheckFlags, SkipFlags))
				{
					continue;
				}
				// Members are found without regard to case; a missing member leaves the field alone.
				const TSharedPtr<FJsonValue>* Json = Attributes.Find(Property->GetName());
				if (!Json)
				{
					// Strict mode concerns absent members only. Properties the flags filter out
					// were passed over above and are not required.
					if (bStrictMode)
					{
						return Fail(FString::Printf(TEXT("JsonObjectToUStruct - Missing member %s of %s"), *Property->GetName(), *StructDefinition->GetName()));
					}
					continue;
				}
				// A member that is present but null counts as given and leaves the field as it
				// was, in strict mode as well.
				if (!Json->IsValid() || (*Json)->IsNull())
				{
					continue;
				}
				if (!PropertyFromJson(*Json, Property, Property->ContainerPtrToValuePtr<uint8>(OutStruct), Depth + 1))
				{
					// Comes after any message from a nested struct and replaces it in
					// OutFailReason, so the caller sees the outer field's name.
					return Fail(FString::Printf(TEXT("JsonObjectToUStruct - Unable to parse %s.%s from JSON"), *StructDefinition->GetName(), *Property->GetName()));
				}
			}
			return true;
		}

		// The counterpart of PropertyValue. For an int32[3], [1,2] sets the first two elements and
		// leaves the third alone, while four elements are refused before anything is written.
		bool PropertyFromJson(const TSharedPtr<FJsonValue>& Json, FProperty* Property, void* Value, int32 Depth) const
		{
			if (!Json.IsValid())
			{
				return false;
			}
			if (Property->ArrayDim == 1)
			{
				return ScalarFromJson(Json, Property, Value, Depth);
			}
			const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
			if (!Json->TryGetArray(Elements) || !Elements || Elements->Num() > Property->ArrayDim)
			{
				return false;
			}
			for (int32 i = 0; i < Elements->Num(); ++i)
			{
				if (!ScalarFromJson((*Elements)[i], Property, static_cast<uint8*>(Value) + static_cast<SIZE_T>(i) * Property->ElementSize, Depth))
				{
					return false;
				}
			}
			return true;
		}

		// The value is read and its range checked before the property is touched, so a refused
		// number leaves the old one in place.
		bool NumericFromJson(const TSharedPtr<FJsonValue>& Json, const FNumericProperty* Numeric, void* Value) const
		{
			if (const UEnum* Enum = Numeric->GetIntPropertyEnum())
			{
				int64 EnumNumber = 0;
				// The enum branch takes only what fits one byte: 255 passes, 256 and -1 are
				// refused.
				if (!EnumFromJson(Json, Enum, EnumNumber) || EnumNumber < 0 || EnumNumber > 255)
				{
					return false;
				}
				Numeric->SetIntPropertyValue(Value, EnumNumber);
				return true;
			}
			if (Numeric->IsFloatingPoint())
			{
				double Number = 0.0;
				if (!Json->TryGetNumber(Number))
				{
					return false;
				}
				Numeric->SetFloatingPointPropertyValue(Value, Number);
				return true;
			}
			// Integers must fit the property's type.
			if (CastField<FUInt64Property>(Numeric) || CastField<FUInt32Property>(Numeric) || CastField<FUInt16Property>(Numeric) || CastField<FByteProperty>(Numeric))
			{
				uint64 Number = 0;
				const int32 Bits = Numeric->ElementSize * 8;
				// For a two-byte property Bits is 16 and the limit 65536, so 65535 passes and
				// 65536 is refused. The test for Bits below 64 must come first, since shifting a
				// 64-bit value by 64 is undefined.
				if (!Json->TryGetNumber(Number) || (Bits < 64 && Number >= (uint64(1) << Bits)))
				{
					return false;
				}
				Numeric->SetIntPropertyValue(Value, Number);
				return true;
			}
			int64 Number = 0;
			const int32 Bits = Numeric->ElementSize * 8;
			// For a one-byte property the shift is by 7, which allows -128 to 127. An 8-byte
			// property needs no further check, as Number already has its range.
			if (!Json->TryGetNumber(Number) || (Bits < 64 && (Number < -(int64(1) << (Bits - 1)) || Number >= (int64(1) << (Bits - 1)))))
			{
				return false;
			}
			Numeric->SetIntPropertyValue(Value, Number);
			return true;
		}

		// Strings are matched by name and other kinds read as numbers. A number the reader kept as
		// text still has the kind Number, so it takes the second path.
		static bool EnumFromJson(const TSharedPtr<FJsonValue>& Json, const UEnum* Enum, int64& OutNumber)
		{
			if (Json->Type == EJson::String)
			{
				return FindEnumValue(Enum, Json->AsString(), OutNumber);
			}
			return Json->TryGetNumber(OutNumber);
		}

		bool ScalarFromJson(const TSharedPtr<FJsonValue>& Json, FProperty* Property, void* Value, int32 Depth) const
		{
			// Refuses null pointers here, so the branches below can use Json freely. The depth
			// check ends the recursion through nested containers.
			if (!Json.IsValid() || Depth > MaxDepth)
			{
				return false;
			}
			if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(Property))
			{
				int64 Number = 0;
				const UEnum* Enum = EnumProperty->GetEnum();
				// Without an enum there are no names to match, so only something readable as a
				// number is accepted.
				if (!(Enum ? EnumFromJson(Json, Enum, Number) : Json->TryGetNumber(Number)))
				{
					return false;
				}
				EnumProperty->GetUnderlyingProperty()->SetIntPropertyValue(Value, Number);
				return true;
			}
			if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
			{
				return NumericFromJson(Json, Numeric, Value);
			}
			if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
			{
				bool bValue = false;
				if (!Json->TryGetBool(bValue))
				{
					return false;
				}
				Bool->SetPropertyValue(Value, bValue);
				return true;
			}
			if (CastField<FStrProperty>(Property) || CastField<FNameProperty>(Property) || CastField<FTextProperty>(Property))
			{
				FString Text;
				// Arrays and objects are ruled out by kind; other values are taken when they can
				// give a text.
				if (Json->Type == EJson::Array || Json->Type == EJson::Object || !Json->TryGetString(Text))
				{
					return false;
				}
				if (CastField<FStrProperty>(Property))
				{
					*static_cast<FString*>(Value) = MoveTemp(Text);
				}
				else if (CastField<FNameProperty>(Property))
				{
					*static_cast<FName*>(Value) = FName(*Text);
				}
				else
				{
					*static_cast<FText*>(Value) = FText::FromString(MoveTemp(Text));
				}
				return true;
			}
			if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			{
				const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
				if (!Json->TryGetArray(Elements) || !Elements)
				{
					return false;
				}
				FScriptArrayHelper Helper(Array, Value);
				// The array takes the document's length before it is filled, so surplus old
				// elements go and an empty list empties it.
				Helper.Resize(Elements->Num());
				for (int32 i = 0; i < Elements->Num(); ++i)
				{
					const TSharedPtr<FJsonValue>& Element = (*Elements)[i];
					// A null element is skipped but keeps its place: [1,null,3] gives three
					// elements, the middle one as Resize left it.
					if (Element.IsValid() && !Element->IsNull() && !ScalarFromJson(Element, Array->Inner, Helper.GetRawPtr(i), Depth + 1))
					{
						return false;
					}
				}
				return true;
			}
			if (const FSetProperty* Set = CastField<FSetProperty>(Property))
			{
				const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
				if (!Json->TryGetArray(Elements) || !Elements)
				{
					return false;
				}
				FScriptSetHelper Helper(Set, Value);
				// The old elements go first, so the set ends up with the document's elements only
				// and is not a merge.
				Helper.EmptyElements();
				for (const TSharedPtr<FJsonValue>& Element : *Elements)
				{
					// Built anew for each element, so nothing read for one shows up in the next.
					// The element must be complete before it is added, because the set places it
					// by its value.
					FScopedPropertyValue Temp(Set->ElementProp);
					if (!ScalarFromJson(Element, Set->ElementProp, Temp.Get(), Depth + 1))
					{
						return false;
					}
					Helper.AddElement(Temp.Get());
				}
				return true;
			}
			if (const FMapProperty* Map = CastField<FMapProperty>(Property))
			{
				const TSharedPtr<FJsonObject>* Object = nullptr;
				if (!Json->TryGetObject(Object) || !Object || !Object->IsValid())
				{
					return false;
				}
				FScriptMapHelper Helper(Map, Value);
				// As with sets, the old entries are dropped and not merged with the new ones.
				Helper.EmptyValues();
				for (const auto& Pair : (*Object)->Values)
				{
					// The key is read from its text as a string value would be.
					FScopedPropertyValue Key(Map->KeyProp);
					// Wrapping the name as a string value lets keys share the rules for values: an
					// enum key, for instance, is matched by its entry's name.
					if (!ScalarFromJson(MakeShared<FJsonValueString>(Pair.Key), Map->KeyProp, Key.Get(), Depth + 1))
					{
						return false;
					}
					// The entry exists before its value is read, so a member that is null still
					// adds its key, with the value FindOrAdd gave it. Two names that read as the
					// same key end up in one entry, where the later value is written over the
					// earlier.
					void* MapValue = Helper.FindOrAdd(Key.Get());
					if (!MapValue || (Pair.Value.IsValid() && !Pair.Value->IsNull() && !ScalarFromJson(Pair.Value, Map->ValueProp, MapValue, Depth + 1)))
					{
						return false;
					}
				}
				return true;
			}
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
			{
				// A string stands for the whole struct in its text form; an object goes field by
				// field further down.
				if (Json->Type == EJson::String)
				{
					const FString Text = Json->AsString();
					if (IsStruct(StructProperty, TBaseStructure<FDateTime>::Get()))
					{
						FDateTime& Date = *static_cast<FDateTime*>(Value);
						// The ISO 8601 form, which the export writes, is tried first and the other
						// format only when that fails.
						return FDateTime::ParseIso8601(*Text, Date) || FDateTime::Parse(Text, Date);
					}
					if (IsStruct(StructProperty, TBaseStructure<FGuid>::Get()))
					{
						return FGuid::Parse(Text, *static_cast<FGuid*>(Value));
					}
					// Other structs read their own text form.
					return StructProperty->GetStruct() && StructProperty->GetStruct()->ImportText(*Text, Value, nullptr, PPF_None) != nullptr;
				}
				const TSharedPtr<FJsonObject>* Object = nullptr;
				if (!Json->TryGetObject(Object) || !Object || !Object->IsValid())
				{
					return false;
				}
				// A nested struct is updated in place: members it lacks keep their values, or fail
				// the import in strict mode.
				return AttributesToStruct((*Object)->Values, StructProperty->GetStruct(), Value, Depth + 1);
			}
			// Object references, delegates and the rest: the property's own text.
			FString Text;
			// The text form can only come from a single value, so arrays and objects are refused
			// before the property's parser sees them.
			if (Json->Type == EJson::Array || Json->Type == EJson::Object || !Json->TryGetString(Text))
			{
				return false;
			}
			return Property->ImportText_Direct(*Text, Value, nullptr, PPF_None, nullptr) != nullptr;
		}
	};
}

// Lower-cases the first letter, then turns each remaining ID into Id: PlayerID becomes playerID
// and then playerId. The order shows in a name that starts with ID: the first step makes it iD,
// which the second no longer matches.
FString FJsonObjectConverter::StandardizeCase(const FString& StringIn)
{
	// There is no first character to change in an empty name, and indexing it would be invalid.
	if (StringIn.IsEmpty())
	{
		return StringIn;
	}
	FString Fixed = StringIn;
	Fixed[0] = FChar::ToLower(Fixed[0]);
	Fixed.ReplaceInline(TEXT("ID"), TEXT("Id"), ESearchCase::CaseSensitive);
	return Fixed;
}

// Adds to OutJsonAttributes without clearing it. When this returns false, the fields converted
// before the failure are still in there.
bool FJsonObjectConverter::UStructToJsonAttributes(const UStruct* StructDefinition, const void* Struct, TMap<FString, TSharedPtr<FJsonValue>>& OutJsonAttributes, int64 CheckFlags, int64 SkipFlags, const CustomExportCallback* ExportCb)
{
	const FExporter Exporter{CheckFlags, SkipFlags, ExportCb};
	return Exporter.StructToAttributes(StructDefinition, Struct, OutJsonAttributes, 0);
}

// Fills the object the caller already has, so unrelated members in it stay.
bool FJsonObjectConverter::UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, TSharedRef<FJsonObject> OutJsonObject, int64 CheckFlags, int64 SkipFlags, const CustomExportCallback* ExportCb)
{
	return UStructToJsonAttributes(StructDefinition, Struct, OutJsonObject->Values, CheckFlags, SkipFlags, ExportCb);
}

// Returns null on failure, so a half-filled object never reaches the caller.
TSharedPtr<FJsonObject> FJsonObjectConverter::UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, int64 CheckFlags, int64 SkipFlags, const CustomExportCallback* ExportCb)
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	if (!UStructToJsonObject(StructDefinition, Struct, Object, CheckFlags, SkipFlags, ExportCb))
	{
		return nullptr;
	}
	return Object;
}

bool FJsonObjectConverter::UStructToJsonObjectString(const UStruct* StructDefinition, const void* Struct, FString& OutJsonString, int64 CheckFlags, int64 SkipFlags, int32 Indent, const CustomExportCallback* ExportCb, bool bPrettyPrint)
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// The model is complete before any text is written, so OutJsonString is untouched when the
	// struct cannot be converted.
	if (!UStructToJsonObject(StructDefinition, Struct, Object, CheckFlags, SkipFlags, ExportCb))
	{
		UE_LOG(LogJson, Warning, TEXT("UStructToJsonObjectString - Unable to convert the struct to a JSON object"));
		return false;
	}
	bool bOk = false;
	if (bPrettyPrint)
	{
		bOk = FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&OutJsonString, Indent));
	}
	else
	{
		bOk = FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&OutJsonString, Indent));
	}
	if (!bOk)
	{
		UE_LOG(LogJson, Warning, TEXT("UStructToJsonObjectString - Unable to write out JSON"));
	}
	return bOk;
}

// Value points at the value itself, not at the struct that contains it. The flags are not tested
// against Property, only against the fields of structs found inside it.
TSharedPtr<FJsonValue> FJsonObjectConverter::UPropertyToJsonValue(FProperty* Property, const void* Value, int64 CheckFlags, int64 SkipFlags, const CustomExportCallback* ExportCb)
{
	if (!Property || !Value)
	{
		return nullptr;
	}
	const FExporter Exporter{CheckFlags, SkipFlags, ExportCb};
	return Exporter.PropertyValue(Property, Value, 0);
}

// Starts the walk at depth 0. OutStruct must point to a constructed instance of StructDefinition,
// since its fields are assigned and not built.
bool FJsonObjectConverter::JsonAttributesToUStruct(const TMap<FString, TSharedPtr<FJsonValue>>& JsonAttributes, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags, int64 SkipFlags, bool bStrictMode, FText* OutFailReason)
{
	const FImporter Importer{CheckFlags, SkipFlags, bStrictMode, OutFailReason};
	return Importer.AttributesToStruct(JsonAttributes, StructDefinition, OutStruct, 0);
}

bool FJsonObjectConverter::JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags, int64 SkipFlags, bool bStrictMode, FText* OutFailReason)
{
	return JsonAttributesToUStruct(JsonObject->Values, StructDefinition, OutStruct, CheckFlags, SkipFlags, bStrictMode, OutFailReason);
}

// As on export, the flags apply to fields of structs inside the value and not to Property itself.
// OutFailReason is filled only when a struct within the value fails; otherwise the return value is
// the only sign.
bool FJsonObjectConverter::JsonValueToUProperty(const TSharedPtr<FJsonValue>& JsonValue, FProperty* Property, void* OutValue, int64 CheckFlags, int64 SkipFlags, bool bStrictMode, FText* OutFailReason)
{
	if (!Property || !OutValue)
	{
		return false;
	}
	const FImporter Importer{CheckFlags, SkipFlags, bStrictMode, OutFailReason};
	return Importer.PropertyFromJson(JsonValue, Property, OutValue, 0);
}

bool FJsonObjectConverter::JsonObjectStringToUStruct(const FString& JsonString, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags, int64 SkipFlags, bool bStrictMode, FText* OutFailReason)
{
	TSharedPtr<FJsonObject> Object;
	// Numbers are kept as text so that large integers reach the import with their digits whole:
	// 9007199254740993 read as a double would already be 9007199254740992.
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(JsonString), Object, FJsonSerializer::EFlags::StoreNumbersAsStrings) || !Object.IsValid())
	{
		UE_LOG(LogJson, Warning, TEXT("JsonObjectStringToUStruct - Unable to parse. json=[%s]"), *JsonString);
		if (OutFailReason)
		{
			*OutFailReason = FText::FromString(TEXT("JsonObjectStringToUStruct - Unable to parse"));
		}
		return false;
	}
	// Collected locally so that the warning can show the reason even when the caller passed no
	// OutFailReason, which is left alone on success.
	FText Reason;
	if (!JsonObjectToUStruct(Object.ToSharedRef(), StructDefinition, OutStruct, CheckFlags, SkipFlags, bStrictMode, &Reason))
	{
		UE_LOG(LogJson, Warning, TEXT("JsonObjectStringToUStruct - Unable to deserialize. json=[%s]\n%s"), *JsonString, *Reason.ToString());
		if (OutFailReason)
		{
			*OutFailReason = Reason;
		}
		return false;
	}
	return true;
}

// Gives the objects as parsed, their numbers kept as text, ready for JsonObjectToUStruct. An empty
// array succeeds with an empty list.
bool FJsonObjectConverter::ParseJsonArrayOfObjects(const FString& JsonString, TArray<TSharedPtr<FJsonObject>>& OutObjects)
{
	TArray<TSharedPtr<FJsonValue>> Values;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(JsonString), Values, FJsonSerializer::EFlags::StoreNumbersAsStrings))
	{
		UE_LOG(LogJson, Warning, TEXT("JsonArrayStringToUStruct - Unable to parse. json=[%s]"), *JsonString);
		return false;
	}
	// Reset only after the text has parsed, so a syntax error leaves the caller's list as it was.
	// An element that is not an object ends the loop with the objects before it already added.
	OutObjects.Reset();
	for (const TSharedPtr<FJsonValue>& Value : Values)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (!Value.IsValid() || !Value->TryGetObject(Object) || !Object || !Object->IsValid())
		{
			UE_LOG(LogJson, Warning, TEXT("JsonArrayStringToUStruct - Array element is not an object. json=[%s]"), *JsonString);
			return false;
		}
		OutObjects.Add(*Object);
	}
	return true;
}
