// Fills scene documents through protobuf reflection, so tests cover every message kind of the
// schema without listing them by hand.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <set>
#include <string>

namespace VornicProtoTest
{
	// Sets every field of Msg to a non-default value. A one-of takes its member number
	// (Variant modulo the group's size); a repeated message field gets one element per member of
	// the element type's largest one-of, so every kind below it appears once. Depth bounds recursion
	// through self-referencing messages.
	void FillMessage(google::protobuf::Message& Msg, int Variant, int Depth);

	// Adds to Msg, along fresh repeated elements so nothing already set changes, one filled
	// message of every schema type that Msg does not hold yet.
	void AddMissingMessageKinds(google::protobuf::Message& Msg);

	// Whether a message of type Target can occur inside a message of type Root.
	bool IsReachable(const google::protobuf::Descriptor* Root, const google::protobuf::Descriptor* Target);

	// Names of the message types present anywhere in Msg (including Msg itself).
	void CollectMessageTypes(const google::protobuf::Message& Msg, std::set<std::string>& Out);

	// Every message type that the schema files of package VornicProtoBuf declare.
	std::set<std::string> AllSchemaMessageTypes();
}
