/*
 * Initializes, copies, compares and converts reflected values, reached through untyped pointers,
 * to and from text. The container variants find the value's address and pass it to the per-value
 * methods, which differ by property kind. Structs, arrays, maps and sets call the properties of
 * their members or elements in turn, adding PPF_Delimited so that nested strings are quoted and
 * bare tokens end at a comma or closing parenthesis. Import methods share one contract: they
 * return the position just after the value, or null when the text can't be read. Two entry points
 * at the end build bitfield properties and route remote function calls.
 */
#include "UObject/UnrealType.h"

#include "Logging/LogMacros.h"
#include "Misc/CString.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogProperty, Log, All);

// Field classes --------------------------------------------------------------------------------

FFieldClass* FField::StaticClass()
{
	// Built on the first call, which makes the root descriptor available whatever order other
	// statics are initialized in.
	static FFieldClass Class(TEXT("Field"), nullptr);
	return &Class;
}

// Each descriptor asks for its parent's StaticClass() while being built, so the parent exists
// first. A new property kind needs a line below naming its direct base.
#define VORNIC_FIELD_CLASS(Type, Name, SuperType) \
	FFieldClass* Type::StaticClass() \
	{ \
		static FFieldClass Class(TEXT(Name), SuperType::StaticClass()); \
		return &Class; \
	}

VORNIC_FIELD_CLASS(FProperty, "Property", FField)
VORNIC_FIELD_CLASS(FNumericProperty, "NumericProperty", FProperty)
VORNIC_FIELD_CLASS(FInt8Property, "Int8Property", FNumericProperty)
VORNIC_FIELD_CLASS(FInt16Property, "Int16Property", FNumericProperty)
VORNIC_FIELD_CLASS(FIntProperty, "IntProperty", FNumericProperty)
VORNIC_FIELD_CLASS(FInt64Property, "Int64Property", FNumericProperty)
VORNIC_FIELD_CLASS(FUInt16Property, "UInt16Property", FNumericProperty)
VORNIC_FIELD_CLASS(FUInt32Property, "UInt32Property", FNumericProperty)
VORNIC_FIELD_CLASS(FUInt64Property, "UInt64Property", FNumericProperty)
VORNIC_FIELD_CLASS(FFloatProperty, "FloatProperty", FNumericProperty)
VORNIC_FIELD_CLASS(FDoubleProperty, "DoubleProperty", FNumericProperty)
VORNIC_FIELD_CLASS(FByteProperty, "ByteProperty", FNumericProperty)
VORNIC_FIELD_CLASS(FEnumProperty, "EnumProperty", FProperty)
VORNIC_FIELD_CLASS(FBoolProperty, "BoolProperty", FProperty)
VORNIC_FIELD_CLASS(FStrProperty, "StrProperty", FProperty)
VORNIC_FIELD_CLASS(FNameProperty, "NameProperty", FProperty)
VORNIC_FIELD_CLASS(FTextProperty, "TextProperty", FProperty)
VORNIC_FIELD_CLASS(FStructProperty, "StructProperty", FProperty)
VORNIC_FIELD_CLASS(FObjectPropertyBase, "ObjectPropertyBase", FProperty)
VORNIC_FIELD_CLASS(FObjectProperty, "ObjectProperty", FObjectPropertyBase)
VORNIC_FIELD_CLASS(FWeakObjectProperty, "WeakObjectProperty", FObjectPropertyBase)
VORNIC_FIELD_CLASS(FSoftObjectProperty, "SoftObjectProperty", FObjectPropertyBase)
VORNIC_FIELD_CLASS(FClassProperty, "ClassProperty", FObjectProperty)
VORNIC_FIELD_CLASS(FSoftClassProperty, "SoftClassProperty", FSoftObjectProperty)
VORNIC_FIELD_CLASS(FInterfaceProperty, "InterfaceProperty", FProperty)
VORNIC_FIELD_CLASS(FArrayProperty, "ArrayProperty", FProperty)
VORNIC_FIELD_CLASS(FMapProperty, "MapProperty", FProperty)
VORNIC_FIELD_CLASS(FSetProperty, "SetProperty", FProperty)
VORNIC_FIELD_CLASS(FDelegateProperty, "DelegateProperty", FProperty)
VORNIC_FIELD_CLASS(FMulticastDelegateProperty, "MulticastDelegateProperty", FProperty)

UClass* FField::GetOwnerClass() const
{
	// Starts at the owner itself and climbs the outers, so a field whose owner is nested inside a
	// class still finds that class. Null when the chain has no class.
	for (UObject* O = Owner; O; O = O->GetOuter())
	{
		if (UClass* C = dynamic_cast<UClass*>(O))
		{
			return C;
		}
	}
	return nullptr;
}

FText FField::GetDisplayNameText() const
{
	// An empty display name falls back to the field's own name.
	const FString& Display = GetMetaData(TEXT("DisplayName"));
	return FText::FromString(Display.IsEmpty() ? GetName() : Display);
}

// FProperty ------------------------------------------------------------------------------------

FProperty::FProperty(const FPropertyParams& Params, int32 InElementSize)
	: FField(FName(Params.Name)), ArrayDim(Params.ArrayDim), ElementSize(InElementSize), PropertyFlags(Params.Flags),
	  Offset_Internal(Params.Offset)
{
	// Without a notify function the name keeps its default, and no FName is built from a null
	// pointer.
	if (Params.RepNotifyFunc != nullptr)
	{
		RepNotifyFunc = FName(Params.RepNotifyFunc);
	}
	MetaData = UE::CoreUObject::FMetaData(Params.Meta);
}

// A property can be a fixed C array of ArrayDim elements, so the single-value operation runs once
// per element. The memory must be raw, as this begins the values' lifetime.
void FProperty::InitializeValue_InContainer(void* Container) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		InitializeValue(ContainerPtrToValuePtr<void>(Container, I));
	}
}

// The counterpart of InitializeValue_InContainer: it ends the lifetime of the same ArrayDim
// elements.
void FProperty::DestroyValue_InContainer(void* Container) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		DestroyValue(ContainerPtrToValuePtr<void>(Container, I));
	}
}

// Dest and Src point at the first element, not at the container. With ArrayDim 3 and ElementSize
// 4, values are copied at byte offsets 0, 4 and 8.
void FProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		CopySingleValue(static_cast<uint8*>(Dest) + I * ElementSize, static_cast<const uint8*>(Src) + I * ElementSize);
	}
}

// Takes the containers instead, so each element's address comes from ContainerPtrToValuePtr.
void FProperty::CopyCompleteValue_InContainer(void* Dest, const void* Src) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		CopySingleValue(ContainerPtrToValuePtr<void>(Dest, I), ContainerPtrToValuePtr<void>(Src, I));
	}
}

bool FProperty::Identical_InContainer(const void* A, const void* B, int32 ArrayIndex, uint32 PortFlags) const
{
	// A null B is passed on as null instead of being offset into a bogus address; the Identical
	// methods below take null as "not identical".
	return Identical(ContainerPtrToValuePtr<void>(A, ArrayIndex), B ? ContainerPtrToValuePtr<void>(B, ArrayIndex) : nullptr, PortFlags);
}

void FProperty::ExportText_InContainer(int32 Index, FString& ValueStr, const void* Container, const void* DefaultContainer, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	// As with Identical_InContainer, null defaults stay null and aren't offset.
	ExportTextItem_Direct(ValueStr, ContainerPtrToValuePtr<void>(Container, Index),
		DefaultContainer ? ContainerPtrToValuePtr<void>(DefaultContainer, Index) : nullptr, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FProperty::ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const
{
	return ImportText_Direct(Buffer, ContainerPtrToValuePtr<void>(Container), OwnerObject, PortFlags, ErrorText);
}

FString FProperty::GetValueAsText_InContainer(const void* Container, int32 ArrayIndex) const
{
	FString Out;
	// With PPF_None a string on its own comes out without quotes, while strings inside an array or
	// struct are still quoted, because those add PPF_Delimited themselves.
	ExportTextItem_Direct(Out, ContainerPtrToValuePtr<void>(Container, ArrayIndex), nullptr, nullptr, PPF_None);
	return Out;
}

bool FProperty::SetValueFromText_InContainer(const FString& Text, void* Container, int32 ArrayIndex) const
{
	// Plain strings and names take the whole text as it stands.
	void* Value = ContainerPtrToValuePtr<void>(Container, ArrayIndex);
	// The normal import would drop the spaces around bare text, so it is bypassed here. Text that
	// opens with a quote still goes through it to have its escapes undone.
	if (IsA<FStrProperty>() && !Text.StartsWith(TEXT("\"")))
	{
		*static_cast<FString*>(Value) = Text;
		return true;
	}
	if (IsA<FNameProperty>() && !Text.StartsWith(TEXT("\"")))
	{
		*static_cast<FName*>(Value) = FName(*Text);
		return true;
	}
	// Any position but null counts as success, whatever text follows the value.
	return ImportText_Direct(*Text, Value, nullptr, PPF_None) != nullptr;
}

// Text helpers ---------------------------------------------------------------------------------

namespace UE::CoreUObject::Private
{
	// Whether a reference's text is an object's full path, which is found part by part; any other
	// text would be looked up as a short name by walking every object.
	bool IsFullObjectPath(const FString& Text)
	{
		return Text.StartsWith(TEXT("/"));
	}

	const TCHAR* SkipWhitespace(const TCHAR* Buffer)
	{
		// The terminating zero isn't whitespace, so the loop stops at the end of the text. Null
		// comes back as null.
		while (Buffer && (*Buffer == ' ' || *Buffer == '\t' || *Buffer == '\r' || *Buffer == '\n'))
		{
			++Buffer;
		}
		return Buffer;
	}

	// Reads one quoted or bare token and returns the position after it, or null when a quote isn't
	// closed. The input "a\"b",c gives a"b and stops at the comma. An empty bare token is a valid
	// result, so callers that care must test Out.
	const TCHAR* ReadToken(const TCHAR* Buffer, FString& Out, bool bStopAtDelimiters)
	{
		Out.Reset();
		Buffer = SkipWhitespace(Buffer);
		if (*Buffer == '"')
		{
			++Buffer;
			while (*Buffer && *Buffer != '"')
			{
				// A backslash as the very last character isn't taken as an escape, since stepping
				// over it and the next character would pass the end of the text.
				if (*Buffer == '\\' && Buffer[1])
				{
					++Buffer;
					switch (*Buffer)
					{
					case 'n': Out.AppendChar('\n'); break;
					case 't': Out.AppendChar('\t'); break;
					case 'r': Out.AppendChar('\r'); break;
					// Covers the escaped quote and backslash that QuoteString writes; any other
					// escaped character stands for itself.
					default: Out.AppendChar(*Buffer); break;
					}
					++Buffer;
					continue;
				}
				Out.AppendChar(*Buffer++);
			}
			if (*Buffer != '"')
			{
				return nullptr;
			}
			return Buffer + 1;
		}
		int32 Depth = 0;
		while (*Buffer)
		{
			const TCHAR C = *Buffer;
			// Delimiters count outside parentheses alone, so (X=1,Y=2),Z yields (X=1,Y=2) as one
			// token. The caller finds the delimiter still unread.
			if (bStopAtDelimiters && Depth == 0 && (C == ',' || C == ')'))
			{
				break;
			}
			if (C == '(')
			{
				++Depth;
			}
			else if (C == ')')
			{
				// When stopping at delimiters, Depth can't fall below zero, because a closing
				// parenthesis at depth 0 has already ended the token.
				--Depth;
			}
			Out.AppendChar(C);
			++Buffer;
		}
		// Drops the spaces between a bare value and its delimiter; quoted text returned earlier
		// and keeps its spaces.
		Out.TrimEndInline();
		return Buffer;
	}

	// Writes the escapes that ReadToken undoes, so the two must change together. A backslash has
	// to be escaped too, or text such as a\n typed as two characters would read back as a line
	// break.
	FString QuoteString(const FString& Value)
	{
		FString Out(TEXT("\""));
		for (int32 I = 0; I < Value.Len(); ++I)
		{
			const TCHAR C = Value[I];
			switch (C)
			{
			case '"': Out += TEXT("\\\""); break;
			case '\\': Out += TEXT("\\\\"); break;
			case '\n': Out += TEXT("\\n"); break;
			case '\t': Out += TEXT("\\t"); break;
			case '\r': Out += TEXT("\\r"); break;
			default: Out.AppendChar(C); break;
			}
		}
		Out.AppendChar('"');
		return Out;
	}

	FString NumberToText(int64 Value)
	{
		// The cast makes the argument match %lld even where int64 is a different built-in type of
		// the same size.
		return FString::Printf(TEXT("%lld"), static_cast<long long>(Value));
	}

	FString NumberToText(uint64 Value)
	{
		return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Value));
	}

	FString NumberToText(double Value, bool bFloat)
	{
		// Shortest text that reads back to the same value.
		char Buffer[64];
		// Tries more digits until the text reads back equal; 17 significant digits are enough for
		// a double. The float 0.1f is compared as a float and stops at "0.1", although its exact
		// double value differs from 0.1.
		for (int Precision = bFloat ? 6 : 15; Precision <= 17; ++Precision)
		{
			FCStringAnsi::Sprintf(Buffer, "%.*g", Precision, Value);
			const double Back = FCStringAnsi::Atod(Buffer);
			// NaN never equals itself, so without its own test it would run through all the
			// precisions.
			if ((bFloat && static_cast<float>(Back) == static_cast<float>(Value)) || (!bFloat && Back == Value) || std::isnan(Value))
			{
				break;
			}
		}
		FString Text(Buffer);
		// Keep a fraction so that the value reads as a floating-point number.
		if (std::isfinite(Value) && !Text.Contains(TEXT(".")) && !Text.Contains(TEXT("e")))
		{
			// Turns "3" into "3.0". Text with an exponent, such as "1e+20", and infinity or NaN
			// are left as they are.
			Text += TEXT(".0");
		}
		return Text;
	}

	// Parses a number and returns the position after the part used, or null. The flags pick which
	// output a number goes to: OutFloat if bFloating, else OutInt if bSigned, else OutUInt. The
	// other outputs aren't written for a number, so callers must read the matching one.
	const TCHAR* ParseNumber(const TCHAR* Buffer, bool bFloating, bool bSigned, int64& OutInt, uint64& OutUInt, double& OutFloat)
	{
		Buffer = SkipWhitespace(Buffer);
		std::string Narrow;
		const TCHAR* P = Buffer;
		// Gathers at most 64 characters that can occur in decimal, hexadecimal or exponent form,
		// copied to char for the C parsers. This may take too much, as in "10abc"; the parser's
		// End pointer then decides that just "10" was used.
		while (*P && (FChar::IsDigit(*P) || *P == '-' || *P == '+' || *P == '.' || *P == 'e' || *P == 'E' || *P == 'x' || *P == 'X' ||
			(*P >= 'a' && *P <= 'f') || (*P >= 'A' && *P <= 'F')) && Narrow.size() < 64)
		{
			Narrow.push_back(static_cast<char>(*P));
			++P;
		}
		if (Narrow.empty())
		{
			// The words true/false are accepted for numbers as for booleans.
			if (FCString::Strnicmp(Buffer, TEXT("true"), 4) == 0)
			{
				OutInt = 1;
				OutUInt = 1;
				OutFloat = 1;
				return Buffer + 4;
			}
			if (FCString::Strnicmp(Buffer, TEXT("false"), 5) == 0)
			{
				OutInt = 0;
				OutUInt = 0;
				OutFloat = 0;
				return Buffer + 5;
			}
			return nullptr;
		}
		char* End = nullptr;
		errno = 0;
		if (bFloating)
		{
			OutFloat = FCStringAnsi::Strtod(Narrow.c_str(), &End);
		}
		else if (bSigned)
		{
			// Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8.
			OutInt = std::strtoll(Narrow.c_str(), &End, 0);
			// Text with a fraction or exponent is read again as a double and truncated toward
			// zero: "2.9" gives 2 and "1e3" gives 1000. ".5" gets here because strtoll used no
			// characters.
			if (End == Narrow.c_str() || (*End == '.' || *End == 'e' || *End == 'E'))
			{
				const double D = FCStringAnsi::Strtod(Narrow.c_str(), &End);
				OutInt = static_cast<int64>(D);
			}
		}
		else
		{
			// strtoull accepts a minus sign and wraps the result around, so "-1" would become the
			// largest value; it is refused first.
			if (Narrow[0] == '-')
			{
				return nullptr;
			}
			OutUInt = std::strtoull(Narrow.c_str(), &End, 0);
			if (End == Narrow.c_str() || (*End == '.' || *End == 'e' || *End == 'E'))
			{
				const double D = FCStringAnsi::Strtod(Narrow.c_str(), &End);
				OutUInt = static_cast<uint64>(D);
			}
		}
		if (End == Narrow.c_str())
		{
			return nullptr;
		}
		// Narrow holds one char for each character of Buffer, so the count used in one is the
		// distance to move in the other.
		return Buffer + (End - Narrow.c_str());
	}
}

using namespace UE::CoreUObject::Private;

// Bytes and enums ------------------------------------------------------------------------------

FString FByteProperty::GetCPPType() const
{
	// A byte property may carry an enum; its C++ type is then the enum wrapper instead of a plain
	// uint8.
	UEnum* Enum = GetIntPropertyEnum();
	return Enum ? FString::Printf(TEXT("TEnumAsByte<%s>"), *Enum->GetName()) : FString(TEXT("uint8"));
}

namespace
{
	void ExportEnumValue(FString& ValueStr, UEnum* Enum, int64 Value)
	{
		// A value without a name, or a property without an enum, is written as a number, which
		// ImportEnumValue reads too.
		const FString Name = Enum ? Enum->GetNameStringByValue(Value) : FString();
		ValueStr += Name.IsEmpty() ? NumberToText(Value) : Name;
	}

	const TCHAR* ImportEnumValue(const TCHAR* Buffer, UEnum* Enum, int64& OutValue)
	{
		Buffer = SkipWhitespace(Buffer);
		// Names are tried when there is an enum and the text begins like an identifier; all other
		// text goes to the number parser.
		if (Enum != nullptr && (FChar::IsAlpha(*Buffer) || *Buffer == '_'))
		{
			FString Word;
			const TCHAR* P = Buffer;
			// The colon lets a qualified name such as EKind::First be read as one word.
			while (*P && (FChar::IsAlnum(*P) || *P == '_' || *P == ':'))
			{
				Word.AppendChar(*P++);
			}
			const int64 Value = Enum->GetValueByNameString(Word);
			// INDEX_NONE can mean "not found" or be an entry's real value, so a second lookup by
			// name tells the two apart. FNAME_Find keeps unknown words out of the name table.
			if (Value == INDEX_NONE && Enum->GetIndexByName(FName(*Word, FNAME_Find)) == INDEX_NONE)
			{
				return nullptr;
			}
			OutValue = Value;
			return P;
		}
		int64 I = 0;
		uint64 U = 0;
		double F = 0;
		// A number is taken as it stands, without checking that the enum has an entry for it.
		const TCHAR* End = ParseNumber(Buffer, false, true, I, U, F);
		if (End != nullptr)
		{
			OutValue = I;
		}
		return End;
	}
}

void FByteProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	// With an enum the value is written by name where it has one; a plain byte uses the general
	// numeric export.
	if (UEnum* Enum = GetIntPropertyEnum())
	{
		ExportEnumValue(ValueStr, Enum, *static_cast<const uint8*>(PropertyValue));
		return;
	}
	TNumericProperty<uint8>::ExportTextItem_Direct(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FByteProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const
{
	if (UEnum* Enum = GetIntPropertyEnum())
	{
		// Read into a local first, so Data keeps its old value when the text can't be read.
		int64 Value = 0;
		const TCHAR* End = ImportEnumValue(Buffer, Enum, Value);
		if (End != nullptr)
		{
			*static_cast<uint8*>(Data) = static_cast<uint8>(Value);
		}
		return End;
	}
	return TNumericProperty<uint8>::ImportText_Direct(Buffer, Data, OwnerObject, PortFlags, ErrorText);
}

// Takes ownership of InUnderlying, the numeric property that reads and writes the stored integer.
// The enum is given as a getter, so it needn't be fetched during construction.
FEnumProperty::FEnumProperty(const FPropertyParams& Params, int32 InElementSize, FNumericProperty* InUnderlying, UEnum* (*InEnumGetter)())
	: FProperty(Params, InElementSize), UnderlyingProp(InUnderlying), EnumGetter(InEnumGetter)
{
}

FEnumProperty::~FEnumProperty()
{
	delete UnderlyingProp;
}

FString FEnumProperty::GetCPPType() const
{
	UEnum* Enum = GetEnum();
	return Enum ? Enum->GetName() : FString(TEXT("uint8"));
}

void FEnumProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
	// Goes through the underlying property because the enum's storage may be of different widths.
	ExportEnumValue(ValueStr, GetEnum(), UnderlyingProp->GetSignedIntPropertyValue(PropertyValue));
}

const TCHAR* FEnumProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice*) const
{
	int64 Value = 0;
	const TCHAR* End = ImportEnumValue(Buffer, GetEnum(), Value);
	if (End != nullptr)
	{
		// The underlying property narrows the 64-bit value to the enum's own storage, and this
		// happens after a successful read alone.
		UnderlyingProp->SetIntPropertyValue(Data, Value);
	}
	return End;
}

// Booleans -------------------------------------------------------------------------------------

FBoolProperty::FBoolProperty(const FPropertyParams& Params) : FProperty(Params, static_cast<int32>(sizeof(bool)))
{
}

// For a bool stored as a bitfield. C++ can't take the address of a bit, so the property keeps a
// getter and setter function to reach it.
FBoolProperty::FBoolProperty(const FPropertyParams& Params, FGetter InGetter, FSetter InSetter)
	: FProperty(Params, 1), Getter(InGetter), Setter(InSetter)
{
}

void FBoolProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
	ValueStr += GetPropertyValue(PropertyValue) ? TEXT("True") : TEXT("False");
}

const TCHAR* FBoolProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice*) const
{
	Buffer = SkipWhitespace(Buffer);
	static const struct
	{
		const TCHAR* Word;
		bool Value;
	} Words[] = {{TEXT("true"), true}, {TEXT("false"), false}, {TEXT("yes"), true}, {TEXT("no"), false},
		{TEXT("on"), true}, {TEXT("off"), false}, {TEXT("1"), true}, {TEXT("0"), false}};
	for (const auto& W : Words)
	{
		const int32 Len = FCString::Strlen(W.Word);
		// The character after the word must not be a letter or digit, so "1" doesn't match the
		// start of "10", nor "no" the start of "none". This also makes the order of the table
		// irrelevant. Case is ignored, so the "True" and "False" written by the export read back.
		if (FCString::Strnicmp(Buffer, W.Word, Len) == 0 && !FChar::IsAlnum(Buffer[Len]))
		{
			SetPropertyValue(Data, W.Value);
			return Buffer + Len;
		}
	}
	return nullptr;
}

// Strings, names, texts ------------------------------------------------------------------------

bool FStrProperty::Identical(const void* A, const void* B, uint32) const
{
	// Case counts here, so changing "abc" to "Abc" is seen as a difference.
	return B != nullptr && static_cast<const FString*>(A)->Equals(*static_cast<const FString*>(B), ESearchCase::CaseSensitive);
}

void FStrProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
	const FString& Value = *static_cast<const FString*>(PropertyValue);
	// Quotes are added just when the value sits among others, where a comma in the string would
	// otherwise end it early.
	ValueStr += (PortFlags & PPF_Delimited) ? QuoteString(Value) : Value;
}

const TCHAR* FStrProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
	FString Token;
	// Without PPF_Delimited a bare string runs to the end of the text, commas included; with it,
	// the token stops at the next delimiter.
	const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
	if (End != nullptr)
	{
		*static_cast<FString*>(Data) = Token;
	}
	return End;
}

bool FNameProperty::Identical(const void* A, const void* B, uint32) const
{
	return B != nullptr && *static_cast<const FName*>(A) == *static_cast<const FName*>(B);
}

void FNameProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
	const FString Value = static_cast<const FName*>(PropertyValue)->ToString();
	ValueStr += (PortFlags & PPF_Delimited) ? QuoteString(Value) : Value;
}

const TCHAR* FNameProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
	FString Token;
	const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
	// With PPF_PeerText the name is looked up with FNAME_Find instead of being added to the name
	// table. A failed read leaves Data alone.
	if (End != nullptr)
	{
		*static_cast<FName*>(Data) = FName(*Token, (PortFlags & PPF_PeerText) != 0 ? FNAME_Find : FNAME_Add);
	}
	return End;
}

bool FTextProperty::Identical(const void* A, const void* B, uint32) const
{
	// Two texts are the same when their strings match, with case counted; nothing else about them
	// is compared.
	return B != nullptr && static_cast<const FText*>(A)->ToString().Equals(static_cast<const FText*>(B)->ToString(), ESearchCase::CaseSensitive);
}

void FTextProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
	const FString Value = static_cast<const FText*>(PropertyValue)->ToString();
	ValueStr += (PortFlags & PPF_Delimited) ? QuoteString(Value) : Value;
}

const TCHAR* FTextProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
	FString Token;
	const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
	// The text is rebuilt from its string alone, which is also all that the export writes.
	if (End != nullptr)
	{
		*static_cast<FText*>(Data) = FText::FromString(Token);
	}
	return End;
}

// Structs --------------------------------------------------------------------------------------

FStructProperty::FStructProperty(const FPropertyParams& Params, int32 InElementSize, UScriptStruct* (*InStructGetter)())
	: FProperty(Params, InElementSize), StructGetter(InStructGetter)
{
}

FString FStructProperty::GetCPPType() const
{
	return GetStruct()->GetStructCPPName();
}

void FStructProperty::InitializeValue(void* Dest) const
{
	// The struct type does the work for this and the next methods, since the property itself knows
	// just the size and the getter.
	GetStruct()->InitializeStruct(Dest);
}

void FStructProperty::DestroyValue(void* Dest) const
{
	GetStruct()->DestroyStruct(Dest);
}

void FStructProperty::CopySingleValue(void* Dest, const void* Src) const
{
	GetStruct()->CopyScriptStruct(Dest, Src);
}

bool FStructProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// The null test has to come first, as CompareScriptStruct is given both pointers.
	return B != nullptr && GetStruct()->CompareScriptStruct(A, B, PortFlags);
}

void FStructProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	GetStruct()->ExportText(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FStructProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice*) const
{
	return GetStruct()->ImportText(Buffer, Data, OwnerObject, PortFlags);
}

void UScriptStruct::ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags, UObject* ExportRootScope) const
{
	(void)Defaults;
	// A struct with its own text form takes precedence over the member list. Its result is treated
	// as one string and quoted when nested, so that commas inside it don't split the surrounding
	// list.
	if (Ops && Ops->ExportText)
	{
		FString Text;
		Ops->ExportText(Text, Value);
		ValueStr += (PortFlags & PPF_Delimited) ? QuoteString(Text) : Text;
		return;
	}
	ValueStr += TEXT("(");
	bool bFirst = true;
	// Without a custom form, members are written as (X=1.0,Y=2.0). Defaults plays no part, so
	// members equal to their default are written too.
	for (FProperty* P : GetAllProperties())
	{
		for (int32 I = 0; I < P->ArrayDim; ++I)
		{
			if (!bFirst)
			{
				ValueStr += TEXT(",");
			}
			bFirst = false;
			// Elements of a fixed array get an index, as in Tags[0]=...,Tags[1]=..., which
			// ImportText takes apart again.
			ValueStr += P->ArrayDim > 1 ? FString::Printf(TEXT("%s[%d]="), *P->GetName(), I) : P->GetName() + TEXT("=");
			P->ExportTextItem_Direct(ValueStr, P->ContainerPtrToValuePtr<void>(Value, I), nullptr, OwnerObject, PortFlags | PPF_Delimited, ExportRootScope);
		}
	}
	ValueStr += TEXT(")");
}

// Reads what ExportText writes. Members may come in any order, and those not mentioned keep their
// current value. Members are written as they are read, so a failure halfway leaves the earlier
// ones changed.
const TCHAR* UScriptStruct::ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags) const
{
	Buffer = SkipWhitespace(Buffer);
	if (Ops && Ops->ImportText)
	{
		FString Token;
		const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
		// The custom reader gets the unquoted token, so the position returned is where the token
		// ended in the original buffer, not a position inside the token.
		return (End != nullptr && Ops->ImportText(*Token, Value) != nullptr) ? End : nullptr;
	}
	if (*Buffer != '(')
	{
		return nullptr;
	}
	++Buffer;
	for (;;)
	{
		Buffer = SkipWhitespace(Buffer);
		// Checked before each member, which accepts "()" as well as a comma before the closing
		// parenthesis.
		if (*Buffer == ')')
		{
			return Buffer + 1;
		}
		FString Key;
		while (*Buffer && *Buffer != '=' && *Buffer != ',' && *Buffer != ')')
		{
			Key.AppendChar(*Buffer++);
		}
		// A key without an equals sign, or text that ends here, is malformed and fails the whole
		// struct.
		if (*Buffer != '=')
		{
			return nullptr;
		}
		++Buffer;
		Key.TrimStartAndEndInline();
		int32 Index = 0;
		// Splits "Tags[2]" into the name Tags and index 2; Atoi stops at the closing bracket.
		// Without a bracket the index stays 0.
		const int32 Bracket = Key.Find(TEXT("["));
		if (Bracket != INDEX_NONE)
		{
			Index = FCString::Atoi(*Key.Mid(Bracket + 1));
			Key = Key.Left(Bracket);
		}
		// FNAME_Find looks the key up without adding it to the name table. An index outside the
		// fixed array is treated like an unknown member.
		FProperty* P = FindPropertyByName(FName(*Key, FNAME_Find));
		if (P == nullptr || Index < 0 || Index >= P->ArrayDim)
		{
			// Unknown members are skipped, as newer text may hold members this build lacks.
			FString Skipped;
			// The value is read as one token, so for Extra=(A=1,B=2),X=3 reading resumes at the
			// comma before X. An unclosed quote still fails.
			Buffer = ReadToken(Buffer, Skipped, true);
			if (Buffer == nullptr)
			{
				return nullptr;
			}
		}
		else
		{
			// Delimited mode makes the member stop at its comma or at the struct's closing
			// parenthesis, whatever flags the caller passed.
			Buffer = P->ImportText_Direct(Buffer, P->ContainerPtrToValuePtr<void>(Value, Index), OwnerObject, PortFlags | PPF_Delimited);
			if (Buffer == nullptr)
			{
				return nullptr;
			}
		}
		// After a value there must be a comma or the closing parenthesis. The end of the text is
		// neither, so a struct cut short fails here rather than looping on.
		Buffer = SkipWhitespace(Buffer);
		if (*Buffer == ',')
		{
			++Buffer;
		}
		else if (*Buffer != ')')
		{
			return nullptr;
		}
	}
}

// Object references ----------------------------------------------------------------------------

FObjectPropertyBase::FObjectPropertyBase(const FPropertyParams& Params, int32 InElementSize, UClass* (*InClassGetter)())
	: FProperty(Params, InElementSize), ClassGetter(InClassGetter)
{
}

bool FObjectPropertyBase::Identical(const void* A, const void* B, uint32) const
{
	// References are the same when they point at the same object; the objects' contents aren't
	// compared.
	return B != nullptr && GetObjectPropertyValue(A) == GetObjectPropertyValue(B);
}

void FObjectPropertyBase::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
	UObject* Obj = GetObjectPropertyValue(PropertyValue);
	const FString Text = Obj ? Obj->GetPathName() : FString(TEXT("None"));
	// None is never quoted, while a path is when it stands among other values.
	ValueStr += (PortFlags & PPF_Delimited) && Obj ? QuoteString(Text) : Text;
}

const TCHAR* FObjectPropertyBase::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
	FString Token;
	const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
	if (End == nullptr)
	{
		return nullptr;
	}
	// Empty text and None are a successful read that clears the reference, unlike a path that
	// finds nothing.
	if (Token.IsEmpty() || Token == TEXT("None"))
	{
		SetObjectPropertyValue(Data, nullptr);
		return End;
	}
	UClass* Wanted = GetPropertyClass();
	// Text marked PPF_PeerText must give a full path, since a short name would mean walking every
	// object.
	if ((PortFlags & PPF_PeerText) != 0 && !IsFullObjectPath(Token))
	{
		return nullptr;
	}
	UObject* Found = StaticFindObject(Wanted, nullptr, *Token);
	// Objects already in memory are tried first. Loading is the second choice and is ruled out for
	// PPF_PeerText, which can refer to existing objects alone.
	if (Found == nullptr && (PortFlags & PPF_PeerText) == 0)
	{
		Found = StaticLoadObject(Wanted, nullptr, *Token, nullptr, LOAD_Quiet);
	}
	// An object that can't be found fails the read and leaves the old reference in place.
	if (Found == nullptr)
	{
		return nullptr;
	}
	SetObjectPropertyValue(Data, Found);
	return End;
}

FString FObjectProperty::GetCPPType() const
{
	// Joins the class's prefix and name: prefix A and name Actor give AActor*. Without a class the
	// type falls back to UObject*.
	UClass* C = GetPropertyClass();
	return FString::Printf(TEXT("%s%s*"), C ? *C->GetPrefixCPP() : TEXT("U"), C ? *C->GetName() : TEXT("Object"));
}

FString FWeakObjectProperty::GetCPPType() const
{
	UClass* C = GetPropertyClass();
	return FString::Printf(TEXT("TWeakObjectPtr<%s%s>"), C ? *C->GetPrefixCPP() : TEXT("U"), C ? *C->GetName() : TEXT("Object"));
}

FString FSoftObjectProperty::GetCPPType() const
{
	UClass* C = GetPropertyClass();
	return FString::Printf(TEXT("TSoftObjectPtr<%s%s>"), C ? *C->GetPrefixCPP() : TEXT("U"), C ? *C->GetName() : TEXT("Object"));
}

bool FSoftObjectProperty::Identical(const void* A, const void* B, uint32) const
{
	// Compares the soft pointers themselves, where the base class would compare the objects they
	// resolve to.
	return B != nullptr && *static_cast<const FSoftObjectPtr*>(A) == *static_cast<const FSoftObjectPtr*>(B);
}

void FSoftObjectProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
	// Writes the path held by the soft pointer, so the target object needn't be in memory.
	const FString Path = static_cast<const FSoftObjectPtr*>(PropertyValue)->ToSoftObjectPath().ToString();
	ValueStr += (PortFlags & PPF_Delimited) ? QuoteString(Path) : Path;
}

const TCHAR* FSoftObjectProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
	FString Token;
	const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
	// Stores the path without finding or loading the object, so a path to something absent is
	// still a valid read. None becomes an empty path.
	if (End != nullptr)
	{
		*static_cast<FSoftObjectPtr*>(Data) = FSoftObjectPtr(FSoftObjectPath(Token == TEXT("None") ? FString() : Token));
	}
	return End;
}

// The value is itself a class, so the base is given UClass as the referenced type. The meta class
// is kept apart and supplies the name inside TSubclassOf.
FClassProperty::FClassProperty(const FPropertyParams& Params, UClass* (*InMetaClassGetter)())
	: FObjectProperty(Params, &UClass::StaticClass), MetaClassGetter(InMetaClassGetter)
{
}

FString FClassProperty::GetCPPType() const
{
	UClass* C = GetMetaClass();
	return FString::Printf(TEXT("TSubclassOf<%s%s>"), C ? *C->GetPrefixCPP() : TEXT("U"), C ? *C->GetName() : TEXT("Object"));
}

// The soft counterpart of FClassProperty: the path refers to a UClass, and the meta class names
// the type inside TSoftClassPtr.
FSoftClassProperty::FSoftClassProperty(const FPropertyParams& Params, UClass* (*InMetaClassGetter)())
	: FSoftObjectProperty(Params, &UClass::StaticClass), MetaClassGetter(InMetaClassGetter)
{
}

FString FSoftClassProperty::GetCPPType() const
{
	UClass* C = GetMetaClass();
	return FString::Printf(TEXT("TSoftClassPtr<%s%s>"), C ? *C->GetPrefixCPP() : TEXT("U"), C ? *C->GetName() : TEXT("Object"));
}

// Ops supplies the functions that get and set the object inside the interface value, so this class
// needn't know the value's layout.
FInterfaceProperty::FInterfaceProperty(const FPropertyParams& Params, int32 InElementSize, UClass* (*InInterfaceClassGetter)(), const FOps* InOps)
	: FProperty(Params, InElementSize), InterfaceClassGetter(InInterfaceClassGetter), Ops(InOps)
{
}

FString FInterfaceProperty::GetCPPType() const
{
	UClass* C = GetInterfaceClass();
	return FString::Printf(TEXT("TScriptInterface<I%s>"), C ? *C->GetName() : TEXT("Interface"));
}

void FInterfaceProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
	UObject* Obj = Ops->GetObject(PropertyValue);
	ValueStr += Obj ? Obj->GetPathName() : FString(TEXT("None"));
}

const TCHAR* FInterfaceProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
	FString Token;
	const TCHAR* End = ReadToken(Buffer, Token, (PortFlags & PPF_Delimited) != 0);
	if (End == nullptr)
	{
		return nullptr;
	}
	// Empty text and None clear the reference. Otherwise the result of StaticFindObject is stored
	// as it comes, null included, and no load is attempted.
	Ops->SetObject(Data, (Token.IsEmpty() || Token == TEXT("None")) ? nullptr : StaticFindObject(nullptr, nullptr, *Token));
	return End;
}

namespace
{
	// Reads "(Element, Element, ...)"; ReadElement reads one element and returns the position after it.
	const TCHAR* ImportList(const TCHAR* Buffer, TFunctionRef<const TCHAR*(const TCHAR*)> ReadElement)
	{
		// Arrays, maps and sets share this grammar. "()" is an empty list, and a comma before the
		// closing parenthesis is accepted. Whitespace is skipped before ReadElement runs, so it
		// starts right at the element.
		Buffer = SkipWhitespace(Buffer);
		if (*Buffer != '(')
		{
			return nullptr;
		}
		++Buffer;
		for (;;)
		{
			Buffer = SkipWhitespace(Buffer);
			if (*Buffer == ')')
			{
				return Buffer + 1;
			}
			Buffer = ReadElement(Buffer);
			// An element that fails ends the whole list; what earlier calls have already added
			// stays in the container.
			if (Buffer == nullptr)
			{
				return nullptr;
			}
			Buffer = SkipWhitespace(Buffer);
			if (*Buffer == ',')
			{
				++Buffer;
			}
			else if (*Buffer != ')')
			{
				return nullptr;
			}
		}
	}

	// Aligned scratch memory for one value of a property kind.
	struct FScratchValue
	{
		// The 16 spare bytes leave room for rounding the start up by at most 15. The memory is
		// just zeroed: the user must construct a value in it and destroy it again.
		explicit FScratchValue(int32 Size) { Storage.SetNumZeroed(Size + 16); }
		// Rounds up to a multiple of 16: storage at 0x1009 gives 0x1010. The result holds as long
		// as Storage isn't resized.
		void* Get() { return reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + 15) & ~UPTRINT(15)); }
		TArray<uint8> Storage;
	};
}

// Containers -----------------------------------------------------------------------------------

FArrayProperty::FArrayProperty(const FPropertyParams& Params, int32 InElementSize, FProperty* InInner, const FOps* InOps)
	: FProperty(Params, InElementSize), Inner(InInner), Ops(InOps)
{
}

// The element property belongs to this one, so it must not be shared with another container
// property.
FArrayProperty::~FArrayProperty()
{
	delete Inner;
}

FString FArrayProperty::GetCPPType() const
{
	return FString::Printf(TEXT("TArray<%s>"), *Inner->GetCPPType());
}

bool FArrayProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	if (B == nullptr)
	{
		return false;
	}
	FScriptArrayHelper HA(this, A);
	FScriptArrayHelper HB(this, B);
	// With equal lengths checked first, the loop can use one index for both arrays. Order matters:
	// (1,2) and (2,1) differ.
	if (HA.Num() != HB.Num())
	{
		return false;
	}
	for (int32 I = 0; I < HA.Num(); ++I)
	{
		if (!Inner->Identical(HA.GetRawPtr(I), HB.GetRawPtr(I), PortFlags))
		{
			return false;
		}
	}
	return true;
}

void FArrayProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	FScriptArrayHelper Helper(this, PropertyValue);
	ValueStr += TEXT("(");
	for (int32 I = 0; I < Helper.Num(); ++I)
	{
		if (I > 0)
		{
			ValueStr += TEXT(",");
		}
		// Elements are always written delimited, so strings come out as ("a","b"). They have no
		// default to compare with, hence the null.
		Inner->ExportTextItem_Direct(ValueStr, Helper.GetRawPtr(I), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
	}
	ValueStr += TEXT(")");
}

const TCHAR* FArrayProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice*) const
{
	FScriptArrayHelper Helper(this, Data);
	// The old contents go before the text is looked at, so a failed read leaves the elements
	// reached so far and not the former array.
	Helper.EmptyValues();
	return ImportList(Buffer, [&](const TCHAR* At) -> const TCHAR*
	{
		// The element is created first and then read in place. Its address is fetched anew for
		// each element because growing the array can move the storage.
		const int32 Index = Helper.AddValue();
		return Inner->ImportText_Direct(At, Helper.GetRawPtr(Index), OwnerObject, PortFlags | PPF_Delimited);
	});
}

FMapProperty::FMapProperty(const FPropertyParams& Params, int32 InElementSize, FProperty* InKey, FProperty* InValue, const FOps* InOps)
	: FProperty(Params, InElementSize), KeyProp(InKey), ValueProp(InValue), Ops(InOps)
{
}

// The map property owns both its key and its value property.
FMapProperty::~FMapProperty()
{
	delete KeyProp;
	delete ValueProp;
}

FString FMapProperty::GetCPPType() const
{
	return FString::Printf(TEXT("TMap<%s, %s>"), *KeyProp->GetCPPType(), *ValueProp->GetCPPType());
}

bool FMapProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// With equal counts, finding each key of A in B with the same value is enough to prove the
	// maps equal, whatever their order.
	if (B == nullptr || Ops->Num(A) != Ops->Num(B))
	{
		return false;
	}
	bool bSame = true;
	Ops->ForEach(const_cast<void*>(A), [&](void* Key, void* Value)
	{
		// ForEach isn't stopped early, so once a difference is known the lookups are skipped. The
		// const_casts are there because Ops takes plain pointers; nothing is modified here.
		void* Other = bSame ? Ops->Find(const_cast<void*>(B), Key) : nullptr;
		if (Other == nullptr || !ValueProp->Identical(Value, Other, PortFlags))
		{
			bSame = false;
		}
	});
	return bSame;
}

void FMapProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += TEXT("(");
	bool bFirst = true;
	Ops->ForEach(const_cast<void*>(PropertyValue), [&](void* Key, void* Value)
	{
		// Each pair has its own parentheses inside the outer ones, as in (("a",1),("b",2)).
		ValueStr += bFirst ? TEXT("(") : TEXT(",(");
		bFirst = false;
		KeyProp->ExportTextItem_Direct(ValueStr, Key, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
		ValueStr += TEXT(",");
		ValueProp->ExportTextItem_Direct(ValueStr, Value, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
		ValueStr += TEXT(")");
	});
	ValueStr += TEXT(")");
}

const TCHAR* FMapProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice*) const
{
	Ops->Empty(Data);
	// A key must be complete before it can be looked up, so it is read into scratch memory that
	// all the pairs share.
	FScratchValue Key(KeyProp->ElementSize);
	return ImportList(Buffer, [&](const TCHAR* At) -> const TCHAR*
	{
		if (*At != '(')
		{
			return nullptr;
		}
		At = SkipWhitespace(At + 1);
		// Constructed anew for each pair and destroyed on both ways out below, because the scratch
		// memory does neither by itself. A new early return before DestructKey would leak the key.
		Ops->ConstructKey(Key.Get());
		const TCHAR* AfterKey = KeyProp->ImportText_Direct(At, Key.Get(), OwnerObject, PortFlags | PPF_Delimited);
		// Null is tested before whitespace is skipped and the character read; the order of the two
		// conditions matters.
		if (AfterKey == nullptr || *(AfterKey = SkipWhitespace(AfterKey)) != ',')
		{
			Ops->DestructKey(Key.Get());
			return nullptr;
		}
		// A repeated key finds its existing entry, and the later value is read into that. The
		// entry is added before its value is read, so it remains if the value turns out to be
		// malformed.
		void* Value = Ops->FindOrAdd(Data, Key.Get());
		Ops->DestructKey(Key.Get());
		// Starts just past the comma. The value is read straight into the map's own storage, which
		// is fine as long as nothing is added to the map in between.
		const TCHAR* End = ValueProp->ImportText_Direct(AfterKey + 1, Value, OwnerObject, PortFlags | PPF_Delimited);
		if (End == nullptr || *(End = SkipWhitespace(End)) != ')')
		{
			return nullptr;
		}
		return End + 1;
	});
}

FSetProperty::FSetProperty(const FPropertyParams& Params, int32 InElementSize, FProperty* InElement, const FOps* InOps)
	: FProperty(Params, InElementSize), ElementProp(InElement), Ops(InOps)
{
}

// The element property is owned here, as with arrays and maps.
FSetProperty::~FSetProperty()
{
	delete ElementProp;
}

FString FSetProperty::GetCPPType() const
{
	return FString::Printf(TEXT("TSet<%s>"), *ElementProp->GetCPPType());
}

bool FSetProperty::Identical(const void* A, const void* B, uint32) const
{
	// Elements of a set are unique, so equal counts and all of A found in B mean equal sets.
	// ElementProp isn't consulted; Ops decides what counts as a match.
	if (B == nullptr || Ops->Num(A) != Ops->Num(B))
	{
		return false;
	}
	bool bSame = true;
	Ops->ForEach(const_cast<void*>(A), [&](void* Element)
	{
		if (bSame && !Ops->Contains(B, Element))
		{
			bSame = false;
		}
	});
	return bSame;
}

void FSetProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += TEXT("(");
	bool bFirst = true;
	// Elements are written in the order ForEach visits them, so equal sets needn't produce equal
	// text.
	Ops->ForEach(const_cast<void*>(PropertyValue), [&](void* Element)
	{
		if (!bFirst)
		{
			ValueStr += TEXT(",");
		}
		bFirst = false;
		ElementProp->ExportTextItem_Direct(ValueStr, Element, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
	});
	ValueStr += TEXT(")");
}

const TCHAR* FSetProperty::ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice*) const
{
	// As with arrays, the former contents are gone even if the text proves malformed.
	Ops->Empty(Data);
	FScratchValue Element(ElementProp->ElementSize);
	return ImportList(Buffer, [&](const TCHAR* At) -> const TCHAR*
	{
		// The import assigns to an existing value, so the scratch memory has to hold a live
		// element first. It is destroyed at the end of each round, whether or not the read worked.
		ElementProp->InitializeValue(Element.Get());
		const TCHAR* End = ElementProp->ImportText_Direct(At, Element.Get(), OwnerObject, PortFlags | PPF_Delimited);
		if (End != nullptr)
		{
			// The scratch element is destroyed right after this, so the set must hold a value of
			// its own. An element that couldn't be read isn't added.
			Ops->Add(Data, Element.Get());
		}
		ElementProp->DestroyValue(Element.Get());
		return End;
	});
}

// Delegates ------------------------------------------------------------------------------------

bool FDelegateProperty::Identical(const void* A, const void* B, uint32) const
{
	return B != nullptr && *static_cast<const FScriptDelegate*>(A) == *static_cast<const FScriptDelegate*>(B);
}

void FDelegateProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
	ValueStr += static_cast<const FScriptDelegate*>(PropertyValue)->ToString();
}

const TCHAR* FDelegateProperty::ImportText_Direct(const TCHAR*, void*, UObject*, int32, FOutputDevice*) const
{
	// Null reports failure: a delegate can be written as text but not set from it.
	return nullptr;
}

bool FMulticastDelegateProperty::Identical(const void* A, const void* B, uint32) const
{
	return B != nullptr && static_cast<const FMulticastScriptDelegate*>(A)->Num() == static_cast<const FMulticastScriptDelegate*>(B)->Num();
}

void FMulticastDelegateProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
	ValueStr += static_cast<const FMulticastScriptDelegate*>(PropertyValue)->ToString();
}

const TCHAR* FMulticastDelegateProperty::ImportText_Direct(const TCHAR*, void*, UObject*, int32, FOutputDevice*) const
{
	// Fails for any text, as FDelegateProperty does, and leaves the bindings untouched.
	return nullptr;
}

// Generated-code entry points ------------------------------------------------------------------

namespace UE::CoreUObject
{
	// Builds a bool property that works through Get and Set. The fields not assigned here keep the
	// defaults of FPropertyParams. The returned property is new and nothing here keeps it, so the
	// caller has to take charge of it.
	FProperty* MakeBitfieldBoolProperty(const TCHAR* Name, bool (*Get)(const void*), void (*Set)(void*, bool), EPropertyFlags Flags, FMetaInit Meta, const TCHAR* RepNotifyFunc)
	{
		FPropertyParams Params;
		Params.Name = Name;
		Params.Flags = Flags;
		Params.Meta = Meta;
		Params.RepNotifyFunc = RepNotifyFunc;
		return new FBoolProperty(Params, Get, Set);
	}

	void CallRemoteFunction(UObject* Obj, UFunction* Function, void* Parms)
	{
		if (Obj == nullptr || Function == nullptr)
		{
			return;
		}
		// The result is a set of bits, tested one by one: a call may go out, run here, do both, or
		// do nothing when neither bit is set.
		const int32 Callspace = Obj->GetFunctionCallspace(Function, nullptr);
		if (Callspace & FunctionCallspace::Remote)
		{
			// Sending comes before the local run, which gets the same Parms and could change them.
			Obj->CallRemoteFunction(Function, Parms, nullptr, nullptr);
		}
		if (Callspace & FunctionCallspace::Local)
		{
			Function->Invoke(Obj, Parms);
		}
	}
}
