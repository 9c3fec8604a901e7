/*
 * Walks a protobuf message tree by reflection, collects the string fields that hold GUID text, and
 * builds from them the list of swaps that put a key of one kind where another kind stands. The
 * constructor does the whole scan, and the kinds it records stay fixed while Set changes the
 * document. Collected fields point into the message and swaps point into Fields, so both must stay
 * alive and unmoved while swaps are in use.
 */
#include "KeySwapKit.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace KeySwap
{
namespace
{
	using google::protobuf::FieldDescriptor;
	using google::protobuf::Message;
	using google::protobuf::Reflection;

	std::string Lower(std::string Text)
	{
		// std::tolower is undefined for negative values, hence the unsigned char parameter.
		std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return char(std::tolower(C)); });
		return Text;
	}

	// GUID text (8-4-4-4-12 hexadecimal digits) that is not the zero GUID.
	bool IsKeyText(const std::string& Text)
	{
		if (Text.size() != 36)
		{
			return false;
		}
		bool bNonZero = false;
		for (size_t I = 0; I < Text.size(); ++I)
		{
			const bool bDash = I == 8 || I == 13 || I == 18 || I == 23;
			if (bDash ? Text[I] != '-' : !std::isxdigit(static_cast<unsigned char>(Text[I])))
			{
				return false;
			}
			// Dashes don't count as non-zero, otherwise the zero GUID would pass.
			bNonZero = bNonZero || (!bDash && Text[I] != '0');
		}
		return bNonZero;
	}

	std::string Parent(const std::string& Site)
	{
		const size_t Dot = Site.rfind('.');
		return Dot == std::string::npos ? std::string() : Site.substr(0, Dot);
	}
}

FDocumentKeys::FDocumentKeys(Message& Document)
{
	Walk(Document, std::string());
	for (const FKeyField& Field : Fields)
	{
		const std::string Key = Lower(Get(Field));
		// The first definition of a key decides its kind; a later duplicate, even in other letter
		// case, adds nothing to Keys. A definition at "Sections.Scenegraph.scenenodes.guid" gives
		// the kind "Sections.Scenegraph.scenenodes".
		if (Field.bDefinition && Kinds.emplace(Key, Parent(Field.Site)).second)
		{
			Keys.emplace_back(Get(Field), Parent(Field.Site));
		}
	}
}

void FDocumentKeys::Walk(Message& Message, const std::string& Path)
{
	const Reflection* Reflect = Message.GetReflection();
	std::vector<const FieldDescriptor*> Present;
	// ListFields returns only fields that are set, in field number order, so MutableMessage below
	// never adds an empty submessage to the document.
	Reflect->ListFields(Message, &Present);
	for (const FieldDescriptor* Field : Present)
	{
		const std::string Site = Path.empty() ? Field->name() : Path + "." + Field->name();
		const int Count = Field->is_repeated() ? Reflect->FieldSize(Message, Field) : 1;
		for (int Index = 0; Index < Count; ++Index)
		{
			// -1 marks a singular field; Get and Set choose the reflection call by this sign.
			const int At = Field->is_repeated() ? Index : -1;
			if (Field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
			{
				google::protobuf::Message* Child = Field->is_repeated() ? Reflect->MutableRepeatedMessage(&Message, Field, Index)
																		: Reflect->MutableMessage(&Message, Field);
				Walk(*Child, Site);
			}
			else if (Field->cpp_type() == FieldDescriptor::CPPTYPE_STRING)
			{
				const FKeyField Candidate{&Message, Field, At, Site, Lower(Field->name()) == "guid"};
				if (IsKeyText(Get(Candidate)))
				{
					Fields.push_back(Candidate);
				}
			}
		}
	}
}

std::string FDocumentKeys::Get(const FKeyField& Field) const
{
	const Reflection* Reflect = Field.Owner->GetReflection();
	return Field.Index >= 0 ? Reflect->GetRepeatedString(*Field.Owner, Field.Field, Field.Index) : Reflect->GetString(*Field.Owner, Field.Field);
}

void FDocumentKeys::Set(const FKeyField& Field, const std::string& Key) const
{
	const Reflection* Reflect = Field.Owner->GetReflection();
	if (Field.Index >= 0)
	{
		Reflect->SetRepeatedString(Field.Owner, Field.Field, Field.Index, Key);
	}
	else
	{
		Reflect->SetString(Field.Owner, Field.Field, Key);
	}
}

std::string FDocumentKeys::KindOf(const std::string& Key) const
{
	// Kinds is keyed by lower case text, so lookups must be lowered too.
	const auto Found = Kinds.find(Lower(Key));
	return Found == Kinds.end() ? std::string() : Found->second;
}

std::string FSwap::Describe(const FDocumentKeys& Keys) const
{
	return Field->Site + (Field->Index >= 0 ? "[" + std::to_string(Field->Index) + "]" : std::string()) + " " + Keys.Get(*Field) + " ("
		+ Keys.KindOf(Keys.Get(*Field)) + ") -> " + Key + " (" + Keys.KindOf(Key) + ")";
}

std::vector<FSwap> EverySwap(const FDocumentKeys& Keys)
{
	std::vector<FSwap> Out;
	for (const FKeyField& Field : Keys.Fields)
	{
		// A key that nothing defines has the empty kind, so it is paired with each key of a
		// non-empty kind.
		const std::string Kind = Keys.KindOf(Keys.Get(Field));
		for (const auto& [Key, KeyKind] : Keys.Keys)
		{
			if (KeyKind != Kind)
			{
				Out.push_back({&Field, Key});
			}
		}
	}
	return Out;
}

std::vector<FSwap> SwapPerSiteAndKind(const FDocumentKeys& Keys)
{
	std::map<std::string, std::string> FirstOfKind;
	for (const auto& [Key, Kind] : Keys.Keys)
	{
		// emplace keeps the entry already there, so each kind is represented by its earliest key.
		FirstOfKind.emplace(Kind, Key);
	}
	std::vector<FSwap> Out;
	std::set<std::string> Sites;
	for (const FKeyField& Field : Keys.Fields)
	{
		// Sites carry no indices, so all elements of a list share one site and only the first
		// field found there is swapped.
		if (!Sites.insert(Field.Site).second)
		{
			continue;
		}
		const std::string Kind = Keys.KindOf(Keys.Get(Field));
		for (const auto& [OtherKind, Key] : FirstOfKind)
		{
			if (OtherKind != Kind)
			{
				Out.push_back({&Field, Key});
			}
		}
	}
	return Out;
}
} // namespace KeySwap
