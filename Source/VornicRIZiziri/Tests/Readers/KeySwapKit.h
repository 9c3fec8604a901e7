// Keys of a scene document put where another kind of key belongs: every field of a parsed document
// that holds GUID text is found through protobuf's reflection, each defined key gets the kind of the
// table or list that defines it, and a swap writes a key of another kind into one field (a reference
// that names the wrong kind of entity, or a definition that gives two entities of different kinds one
// key).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace google::protobuf
{
class FieldDescriptor;
class Message;
} // namespace google::protobuf

namespace KeySwap
{
// One field (or one element of a repeated field) holding GUID text.
struct FKeyField
{
	google::protobuf::Message* Owner = nullptr;
	const google::protobuf::FieldDescriptor* Field = nullptr;
	int Index = -1;
	// The field's path without indices, e.g. "Sections.Scenegraph.scenenodes.TransformGUID".
	std::string Site;
	// True for the key field of the entity itself (a field named "guid", ignoring case).
	bool bDefinition = false;
};

class FDocumentKeys
{
public:
	// Finds the key fields of the message (which outlives this object).
	explicit FDocumentKeys(google::protobuf::Message& Document);

	std::string Get(const FKeyField& Field) const;
	void Set(const FKeyField& Field, const std::string& Key) const;
	// The kind of a key: the path of the list that defines it ("" for a key nothing defines).
	std::string KindOf(const std::string& Key) const;

	std::vector<FKeyField> Fields;
	// Every defined key with its kind, in document order.
	std::vector<std::pair<std::string, std::string>> Keys;

private:
	void Walk(google::protobuf::Message& Message, const std::string& Path);
	std::map<std::string, std::string> Kinds;
};

// One change of a document: Field gets Key.
struct FSwap
{
	const FKeyField* Field = nullptr;
	std::string Key;
	std::string Describe(const FDocumentKeys& Keys) const;
};

// Every field set to every defined key of another kind.
std::vector<FSwap> EverySwap(const FDocumentKeys& Keys);
// Every site (its first field) set to the first key of each other kind.
std::vector<FSwap> SwapPerSiteAndKind(const FDocumentKeys& Keys);
} // namespace KeySwap
