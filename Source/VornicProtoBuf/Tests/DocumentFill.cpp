/*
 * Builds filled protobuf messages and inspects them through descriptors and reflection, so no
 * field of the schema is named here apart from the Document type that starts the schema walk.
 * FillMessage recurses through a message's fields and hands the plain ones to SetScalar.
 * CollectMessageTypes walks what a message holds, while AllSchemaMessageTypes walks what the
 * schema declares. AddMissingMessageKinds joins the two: for a declared type the message lacks, it
 * asks FindPath for a chain of fields, creates the messages along it and fills the last one.
 */
#include "DocumentFill.h"

#include "Document.pb.h"

#include <algorithm>
#include <map>
#include <queue>
#include <vector>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace VornicProtoTest
{
	namespace
	{
		// Starts at 1, so a repeated field whose element type has no one-of still gets one
		// element.
		int LargestOneofSize(const Descriptor* Type)
		{
			int Largest = 1;
			for (int i = 0; i < Type->oneof_decl_count(); ++i)
			{
				Largest = std::max(Largest, Type->oneof_decl(i)->field_count());
			}
			return Largest;
		}

		// Adds one element to a repeated field or sets a singular one, with a value derived from
		// the field number and Seed. Field 3 with Seed 0 gives Value 4, written as -4 for signed
		// integers, 4 for unsigned, 4.25 for double and 4.5 for float. Field numbers start at 1,
		// so with a Seed of zero or more the value is at least 2 and never the default zero. The
		// quarters and halves are exact in binary, so comparing after a round trip needs no
		// tolerance.
		void SetScalar(Message& Msg, const FieldDescriptor* Field, int Seed)
		{
			const Reflection* R = Msg.GetReflection();
			const bool bRepeated = Field->is_repeated();
			const int Value = Field->number() + Seed + 1;
			switch (Field->cpp_type())
			{
			case FieldDescriptor::CPPTYPE_INT32:
				bRepeated ? R->AddInt32(&Msg, Field, -Value) : R->SetInt32(&Msg, Field, -Value);
				break;
			case FieldDescriptor::CPPTYPE_INT64:
				bRepeated ? R->AddInt64(&Msg, Field, -Value) : R->SetInt64(&Msg, Field, -Value);
				break;
			case FieldDescriptor::CPPTYPE_UINT32:
				bRepeated ? R->AddUInt32(&Msg, Field, Value) : R->SetUInt32(&Msg, Field, Value);
				break;
			case FieldDescriptor::CPPTYPE_UINT64:
				bRepeated ? R->AddUInt64(&Msg, Field, Value) : R->SetUInt64(&Msg, Field, Value);
				break;
			case FieldDescriptor::CPPTYPE_DOUBLE:
				bRepeated ? R->AddDouble(&Msg, Field, Value + 0.25) : R->SetDouble(&Msg, Field, Value + 0.25);
				break;
			case FieldDescriptor::CPPTYPE_FLOAT:
				bRepeated ? R->AddFloat(&Msg, Field, Value + 0.5f) : R->SetFloat(&Msg, Field, Value + 0.5f);
				break;
			case FieldDescriptor::CPPTYPE_BOOL:
				bRepeated ? R->AddBool(&Msg, Field, true) : R->SetBool(&Msg, Field, true);
				break;
			case FieldDescriptor::CPPTYPE_ENUM:
			{
				// The last declared value is taken because the first is the usual default; an
				// enumeration with a single value can offer nothing else.
				const auto* Enum = Field->enum_type();
				const auto* EnumValue = Enum->value(Enum->value_count() - 1);
				bRepeated ? R->AddEnum(&Msg, Field, EnumValue) : R->SetEnum(&Msg, Field, EnumValue);
				break;
			}
			case FieldDescriptor::CPPTYPE_STRING:
			{
				const std::string Text = Field->name() + "-" + std::to_string(Seed);
				bRepeated ? R->AddString(&Msg, Field, Text) : R->SetString(&Msg, Field, Text);
				break;
			}
			// Nothing to set: FillMessage handles message fields itself and never passes them
			// here.
			case FieldDescriptor::CPPTYPE_MESSAGE:
				break;
			}
		}
	}

	void FillMessage(Message& Msg, int Variant, int Depth)
	{
		const Descriptor* Type = Msg.GetDescriptor();
		const Reflection* R = Msg.GetReflection();
		for (int i = 0; i < Type->field_count(); ++i)
		{
			const FieldDescriptor* Field = Type->field(i);
			if (const auto* Oneof = Field->containing_oneof())
			{
				// Exactly one member passes this test for a given Variant. In a group of three,
				// Variant 4 picks index 1; the other two are skipped, because setting them would
				// clear the chosen one.
				const int Chosen = Variant % Oneof->field_count();
				if (Oneof->field(Chosen) != Field)
				{
					continue;
				}
			}
			if (Field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
			{
				SetScalar(Msg, Field, Variant);
				continue;
			}
			// At depth zero the scalars are still set, but message fields stay unset. This ends
			// the recursion for types that contain themselves.
			if (Depth <= 0)
			{
				continue;
			}
			if (Field->is_map())
			{
				// Map entries: key field 1, value field 2.
				Message* Entry = R->AddMessage(&Msg, Field);
				// The entry itself uses up one level, so a map value that is a message is filled
				// only if Depth is at least 2 here.
				FillMessage(*Entry, Variant, Depth - 1);
				continue;
			}
			if (Field->is_repeated())
			{
				const int Count = LargestOneofSize(Field->message_type());
				for (int k = 0; k < Count; ++k)
				{
					// The element index replaces Variant, so with a largest one-of of five members
					// the elements take members 0 to 4. Smaller groups in the same type wrap
					// around through the modulo.
					FillMessage(*R->AddMessage(&Msg, Field), k, Depth - 1);
				}
			}
			else
			{
				FillMessage(*R->MutableMessage(&Msg, Field), Variant, Depth - 1);
			}
		}
	}

	void CollectMessageTypes(const Message& Msg, std::set<std::string>& Out)
	{
		Out.insert(Msg.GetDescriptor()->full_name());
		const Reflection* R = Msg.GetReflection();
		std::vector<const FieldDescriptor*> Fields;
		// ListFields returns the fields that are set, so an unset message field adds no name. Map
		// entries are listed as repeated messages, which puts their entry types into Out as well.
		R->ListFields(Msg, &Fields);
		for (const FieldDescriptor* Field : Fields)
		{
			if (Field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
			{
				continue;
			}
			if (Field->is_repeated())
			{
				for (int k = 0; k < R->FieldSize(Msg, Field); ++k)
				{
					CollectMessageTypes(R->GetRepeatedMessage(Msg, Field, k), Out);
				}
			}
			else
			{
				CollectMessageTypes(R->GetMessage(Msg, Field), Out);
			}
		}
	}

	std::set<std::string> AllSchemaMessageTypes()
	{
		std::set<std::string> Names;
		std::vector<const FileDescriptor*> Pending{VornicProtoBuf::Document::descriptor()->file()};
		std::set<const FileDescriptor*> Seen;
		while (!Pending.empty())
		{
			const FileDescriptor* File = Pending.back();
			Pending.pop_back();
			// Files can be imported along several routes; the set lets each be expanded once.
			if (!Seen.insert(File).second)
			{
				continue;
			}
			for (int i = 0; i < File->dependency_count(); ++i)
			{
				Pending.push_back(File->dependency(i));
			}
			std::vector<const Descriptor*> Types;
			for (int i = 0; i < File->message_type_count(); ++i)
			{
				Types.push_back(File->message_type(i));
			}
			while (!Types.empty())
			{
				const Descriptor* Type = Types.back();
				Types.pop_back();
				// map_key is non-null only for the entry types generated for map fields. They are
				// left out because the schema does not declare them by name.
				if (!Type->map_key())
				{
					Names.insert(Type->full_name());
				}
				for (int i = 0; i < Type->nested_type_count(); ++i)
				{
					Types.push_back(Type->nested_type(i));
				}
			}
		}
		return Names;
	}
}

namespace VornicProtoTest
{
	namespace
	{
		// Shortest chain of message fields from Root to Target, found over the schema's types.
		std::vector<const FieldDescriptor*> FindPath(const Descriptor* Root, const Descriptor* Target)
		{
			// Maps each type reached to the type and field it was first reached from. It also
			// serves as the visited set, so cycles in the schema end. As the search is
			// breadth-first, the first route to a type is a shortest one.
			std::map<const Descriptor*, std::pair<const Descriptor*, const FieldDescriptor*>> Came;
			std::queue<const Descriptor*> Open;
			Open.push(Root);
			Came[Root] = {nullptr, nullptr};
			while (!Open.empty())
			{
				const Descriptor* Type = Open.front();
				Open.pop();
				if (Type == Target)
				{
					break;
				}
				for (int i = 0; i < Type->field_count(); ++i)
				{
					const FieldDescriptor* Field = Type->field(i);
					if (Field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE || Came.count(Field->message_type()))
					{
						continue;
					}
					Came[Field->message_type()] = {Type, Field};
					Open.push(Field->message_type());
				}
			}
			std::vector<const FieldDescriptor*> Path;
			if (!Came.count(Target))
			{
				return Path;
			}
			// Walks back from Target to Root, so the fields come out last first and are reversed
			// below. The result is empty both when Target is unreachable and when it equals Root;
			// IsReachable tells the two apart.
			for (const Descriptor* At = Target; At != Root; At = Came[At].first)
			{
				Path.push_back(Came[At].second);
			}
			std::reverse(Path.begin(), Path.end());
			return Path;
		}
	}

	bool IsReachable(const Descriptor* Root, const Descriptor* Target)
	{
		return Root == Target || !FindPath(Root, Target).empty();
	}

	void AddMissingMessageKinds(Message& Msg)
	{
		std::set<std::string> Present;
		CollectMessageTypes(Msg, Present);
		// Starts far above the small keys that FillMessage derives from the key's field number.
		// Two entries with the same key would collapse into one when parsed.
		int UniqueKey = 100000;
		for (const std::string& Name : AllSchemaMessageTypes())
		{
			if (Present.count(Name))
			{
				continue;
			}
			const Descriptor* Target = Msg.GetDescriptor()->file()->pool()->FindMessageTypeByName(Name);
			const std::vector<const FieldDescriptor*> Path = FindPath(Msg.GetDescriptor(), Target);
			if (Path.empty())
			{
				continue;
			}
			Message* At = &Msg;
			// Turns true once a new repeated element has been added. Everything below that element
			// is new too, so its one-ofs can be set without replacing anything.
			bool bFresh = false;
			for (const FieldDescriptor* Field : Path)
			{
				const Reflection* R = At->GetReflection();
				if (Field->is_repeated())
				{
					At = R->AddMessage(At, Field);
					bFresh = true;
					if (Field->is_map())
					{
						// A key of its own, so that the entry survives a round trip.
						const FieldDescriptor* Key = At->GetDescriptor()->map_key();
						const Reflection* KR = At->GetReflection();
						if (Key->cpp_type() == FieldDescriptor::CPPTYPE_STRING)
						{
							KR->SetString(At, Key, "key-" + std::to_string(UniqueKey++));
						}
						else if (Key->cpp_type() == FieldDescriptor::CPPTYPE_UINT32)
						{
							KR->SetUInt32(At, Key, UniqueKey++);
						}
						else if (Key->cpp_type() == FieldDescriptor::CPPTYPE_INT32)
						{
							KR->SetInt32(At, Key, UniqueKey++);
						}
					}
				}
				else
				{
					if (!bFresh && Field->containing_oneof())
					{
						// Switching a one-of of existing content would drop what it holds.
						At = nullptr;
						break;
					}
					At = R->MutableMessage(At, Field);
				}
			}
			if (At != nullptr)
			{
				FillMessage(*At, 0, 3);
				// The fill may have brought in further types besides Target. Collecting again
				// keeps the loop from adding those a second time.
				CollectMessageTypes(Msg, Present);
			}
		}
	}
}
