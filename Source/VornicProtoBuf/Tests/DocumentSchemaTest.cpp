// Round trips of the scene document schema: every message kind, protoc's own view of the bytes,
// fields from newer writers, hostile input, and the stored layout (field numbers, names, types).
#include "Document.pb.h"
#include "DocumentFill.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <random>
#include <set>
#include <vector>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using google::protobuf::TextFormat;
using google::protobuf::util::MessageDifferencer;

namespace
{
	// The version is set last, because FillMessage writes a derived number into that field too.
	VornicProtoBuf::Document MakeFullDocument()
	{
		VornicProtoBuf::Document Doc;
		VornicProtoTest::FillMessage(Doc, 0, 6);
		VornicProtoTest::AddMissingMessageKinds(Doc);
		Doc.set_version(160005);
		return Doc;
	}

	// Owns a fresh directory for one test and removes it with its contents at the end of the
	// scope. Path stays empty when creation fails, so tests check it first: joining a file name to
	// an empty path would write into the working directory.
	class TempDir
	{
	public:
		TempDir()
		{
			std::string Pattern = (fs::temp_directory_path() / "vornic-proto-XXXXXX").string();
			// mkdtemp replaces the six X characters inside Pattern itself, so Pattern holds the
			// real name afterwards.
			if (mkdtemp(Pattern.data()) != nullptr)
			{
				Path = Pattern;
			}
		}
		~TempDir()
		{
			// The error_code overload reports failure without throwing, which matters in a
			// destructor.
			std::error_code Ignored;
			fs::remove_all(Path, Ignored);
		}
		fs::path Path;
	};

	// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
	// string.
	std::string ReadAll(const fs::path& File)
	{
		std::ifstream In(File, std::ios::binary);
		std::stringstream S;
		S << In.rdbuf();
		return S.str();
	}

	// The stream closes when the function returns, so the bytes are flushed before protoc is
	// started on the file.
	void WriteAll(const fs::path& File, const std::string& Bytes)
	{
		std::ofstream Out(File, std::ios::binary);
		Out << Bytes;
	}

	// Runs protoc on the schema with stdin and stdout redirected to files; returns its exit code.
	int RunProtoc(const std::string& Mode, const fs::path& In, const fs::path& Out)
	{
		// The quotes keep paths with spaces in one piece for the shell. In its encode and decode
		// modes protoc reads standard input and writes standard output, hence the redirections.
		const std::string Command = std::string("'") + VORNIC_PROTOC + "' " + Mode + " -I '" + VORNIC_PROTO_DIR +
			"' Document.proto < '" + In.string() + "' > '" + Out.string() + "'";
		return std::system(Command.c_str());
	}

	// One line per message field and enumeration value of a schema file, in declaration order, e.g.
	// "VornicProtoBuf.Section 2 Scenegraph VornicProtoBuf.SceneGraph (SectionData)".
	void ListLayout(const google::protobuf::Descriptor& Message, std::vector<std::string>& Out);

	void ListLayout(const google::protobuf::EnumDescriptor& Enum, std::vector<std::string>& Out)
	{
		for (int Index = 0; Index < Enum.value_count(); ++Index)
		{
			Out.push_back(Enum.full_name() + " = " + std::to_string(Enum.value(Index)->number()) + " " + Enum.value(Index)->name());
		}
	}

	// Gives the full name for messages and enumerations and the schema keyword for the rest. The
	// keyword keeps int32 and sint32 apart, which share a C++ type but are encoded differently.
	std::string TypeName(const google::protobuf::FieldDescriptor& Field)
	{
		if (Field.message_type())
		{
			return Field.message_type()->full_name();
		}
		return Field.enum_type() ? Field.enum_type()->full_name() : Field.type_name();
	}

	void ListLayout(const google::protobuf::Descriptor& Message, std::vector<std::string>& Out)
	{
		// Map entry types get no lines of their own; the map field that uses them already shows
		// key and value type.
		if (Message.map_key())
		{
			return;
		}
		// A message without fields would otherwise leave no trace in the listing, and its removal
		// would go unnoticed.
		if (Message.field_count() == 0)
		{
			Out.push_back(Message.full_name() + " no fields");
		}
		for (int Index = 0; Index < Message.field_count(); ++Index)
		{
			const google::protobuf::FieldDescriptor& Field = *Message.field(Index);
			std::string Type = TypeName(Field);
			// Tested before is_repeated, since a map field counts as repeated too and would be
			// listed under its entry type.
			if (Field.is_map())
			{
				Type = "map<" + TypeName(*Field.message_type()->map_key()) + ", " + TypeName(*Field.message_type()->map_value()) + ">";
			}
			else if (Field.is_repeated())
			{
				Type = "repeated " + Type;
			}
			std::string Line = Message.full_name() + " " + std::to_string(Field.number()) + " " + Field.name() + " " + Type;
			// The real group leaves out the one-member group that protobuf makes up for an
			// optional field.
			if (const google::protobuf::OneofDescriptor* Group = Field.real_containing_oneof())
			{
				Line += " (" + Group->name() + ")";
			}
			Out.push_back(Line);
		}
		for (int Index = 0; Index < Message.enum_type_count(); ++Index)
		{
			ListLayout(*Message.enum_type(Index), Out);
		}
		for (int Index = 0; Index < Message.nested_type_count(); ++Index)
		{
			ListLayout(*Message.nested_type(Index), Out);
		}
	}
}

// Splits the schema's types in two. Those reachable from Document must occur in the filled
// document, whose round trip then covers them together; the others are filled, encoded and decoded
// one at a time.
TEST(DocumentSchema, FullDocumentHoldsEveryMessageKindAndRoundTrips)
{
	const VornicProtoBuf::Document Doc = MakeFullDocument();

	std::set<std::string> Present;
	VornicProtoTest::CollectMessageTypes(Doc, Present);
	const auto* Pool = VornicProtoBuf::Document::descriptor()->file()->pool();
	for (const std::string& Name : VornicProtoTest::AllSchemaMessageTypes())
	{
		const auto* Type = Pool->FindMessageTypeByName(Name);
		ASSERT_NE(Type, nullptr);
		if (VornicProtoTest::IsReachable(VornicProtoBuf::Document::descriptor(), Type))
		{
			EXPECT_TRUE(Present.count(Name)) << Name << " is missing from the filled document";
			continue;
		}
		// Types no document field holds still encode and decode on their own.
		const auto* Prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(Type);
		// New hands ownership to the caller, so the pointer goes straight into a unique_ptr.
		std::unique_ptr<google::protobuf::Message> Alone(Prototype->New());
		VornicProtoTest::FillMessage(*Alone, 0, 4);
		std::unique_ptr<google::protobuf::Message> Back(Prototype->New());
		ASSERT_TRUE(Back->ParseFromString(Alone->SerializeAsString())) << Name;
		EXPECT_TRUE(MessageDifferencer::Equals(*Alone, *Back)) << Name;
	}

	std::string Bytes;
	ASSERT_TRUE(Doc.SerializeToString(&Bytes));
	VornicProtoBuf::Document Back;
	ASSERT_TRUE(Back.ParseFromString(Bytes));
	EXPECT_TRUE(MessageDifferencer::Equals(Doc, Back));
}

// Compares protoc's text output with the text printed in this process. A field that protoc reads
// under another name, type or number changes that text, so a mismatch between the .proto files and
// the generated code shows up here.
TEST(DocumentSchema, ProtocDecodesWhatCppWrites)
{
	TempDir Dir;
	ASSERT_FALSE(Dir.Path.empty());
	const VornicProtoBuf::Document Doc = MakeFullDocument();
	WriteAll(Dir.Path / "doc.vrsim", Doc.SerializeAsString());

	ASSERT_EQ(RunProtoc("--decode=VornicProtoBuf.Document", Dir.Path / "doc.vrsim", Dir.Path / "doc.txt"), 0);
	std::string Expected;
	ASSERT_TRUE(TextFormat::PrintToString(Doc, &Expected));
	EXPECT_EQ(ReadAll(Dir.Path / "doc.txt"), Expected);
}

// Sends one text through two routes, protoc's encoder followed by the C++ parser and the C++ text
// parser alone, and expects equal messages. The text uses the names as the schema spells them,
// while the generated accessors are in lower case.
TEST(DocumentSchema, CppParsesWhatProtocEncodes)
{
	TempDir Dir;
	ASSERT_FALSE(Dir.Path.empty());
	const std::string Text = R"(
DocumentName: "Hall"
Version: 160005
Locales { LocaleName: "English" LocaleTag: "en" }
Sections {
  name: "graph"
  Scenegraph {
    worldScaleFactor: 0.01
    SceneType: Scene360
    scenenodes { GUID: "0b0e6c2e-3c4a-4d5e-8f00-112233445566" Name: "Root" }
  }
}
Sections { name: "queries" Queries { SceneNodeQueries { guid: "q1" rootClause { NodeType: AND children { QueryType: NodeName } } } } }
)";
	WriteAll(Dir.Path / "doc.txt", Text);
	ASSERT_EQ(RunProtoc("--encode=VornicProtoBuf.Document", Dir.Path / "doc.txt", Dir.Path / "doc.vrsim"), 0);

	VornicProtoBuf::Document FromBytes;
	ASSERT_TRUE(FromBytes.ParseFromString(ReadAll(Dir.Path / "doc.vrsim")));
	VornicProtoBuf::Document FromText;
	ASSERT_TRUE(TextFormat::ParseFromString(Text, &FromText));
	EXPECT_TRUE(MessageDifferencer::Equals(FromBytes, FromText));
	// Equality would also hold if both routes lost the same value, so a few values are checked
	// directly.
	ASSERT_EQ(FromBytes.sections_size(), 2);
	EXPECT_EQ(FromBytes.sections(0).SectionData_case(), VornicProtoBuf::Section::kScenegraph);
	EXPECT_EQ(FromBytes.sections(0).scenegraph().scenetype(), VornicProtoBuf::Scene360);
	EXPECT_EQ(FromBytes.sections(1).queries().scenenodequeries(0).rootclause().nodetype(),
		VornicProtoBuf::SceneNodeQueryClause::AND);
}

TEST(DocumentSchema, UnknownFutureFieldsAreKept)
{
	VornicProtoBuf::Document Doc;
	Doc.set_documentname("Hall");
	Doc.set_version(160005);
	std::string Bytes = Doc.SerializeAsString();
	// Field 1000, length-delimited, "new": what a newer writer might add.
	const std::string Future = std::string("\xC2\x3E\x03new", 6);
	// The tag is 1000 * 8 + 2 = 8002. Its low seven bits are 0x42, stored as 0xC2 with the
	// continuation bit, and the rest is 62, or 0x3E. The length 3 and the three letters make six
	// bytes. A serialized message is a plain sequence of fields, so appending one keeps it valid.
	Bytes += Future;

	VornicProtoBuf::Document Back;
	ASSERT_TRUE(Back.ParseFromString(Bytes));
	EXPECT_EQ(Back.documentname(), "Hall");
	const auto& Unknown = Back.GetReflection()->GetUnknownFields(Back);
	ASSERT_EQ(Unknown.field_count(), 1);
	EXPECT_EQ(Unknown.field(0).number(), 1000);
	EXPECT_EQ(Unknown.field(0).length_delimited(), "new");
	// Unknown fields are written after the known ones, so the bytes match only because the extra
	// field was appended at the end.
	EXPECT_EQ(Back.SerializeAsString(), Bytes);
}

// Zero bytes are a valid encoding in which no field is present, so parsing succeeds and the
// getters return defaults.
TEST(DocumentSchema, EmptyFileIsAnEmptyDocument)
{
	VornicProtoBuf::Document Doc;
	ASSERT_TRUE(Doc.ParseFromString(std::string()));
	EXPECT_EQ(Doc.sections_size(), 0);
	EXPECT_EQ(Doc.version(), 0);

	VornicProtoBuf::Section Empty;
	EXPECT_EQ(Empty.SectionData_case(), VornicProtoBuf::Section::SECTIONDATA_NOT_SET);
}

TEST(DocumentSchema, TruncatedAndGarbageInputIsRefused)
{
	const std::string Bytes = MakeFullDocument().SerializeAsString();
	ASSERT_GT(Bytes.size(), 100u);

	VornicProtoBuf::Document Doc;
	// The last field is a string: cutting into it leaves a length that runs past the end.
	EXPECT_FALSE(Doc.ParseFromString(Bytes.substr(0, Bytes.size() - 1)));
	// Cutting into the middle of the first section.
	const size_t SectionsStart = Bytes.find('\x22');
	// 0x22 is 4 * 8 + 2, the tag of a length-delimited field number 4. The shortened input keeps
	// 40 bytes from there on. It has to end inside a field, because a cut exactly between two
	// fields would still parse.
	ASSERT_NE(SectionsStart, std::string::npos);
	EXPECT_FALSE(Doc.ParseFromString(Bytes.substr(0, SectionsStart + 40)));
	// Wire type 7 does not exist; an over-long varint is malformed.
	EXPECT_FALSE(Doc.ParseFromString(std::string("\x0F\x01", 2)));
	// Each 0xFF byte has its continuation bit set, so twelve of them exceed the ten bytes a varint
	// may take.
	EXPECT_FALSE(Doc.ParseFromString(std::string(12, '\xFF')));

	// Random bytes never crash the parser, whatever it answers.
	google::protobuf::LogSilencer Quiet;
	// The fixed seed gives the same noise on each run, so a failure can be repeated.
	std::mt19937 Random(1234);
	int Refused = 0;
	for (int i = 0; i < 2000; ++i)
	{
		// Lengths run from 1 to 512; the empty input, which is valid, is left out.
		std::string Noise(1 + Random() % 512, '\0');
		for (char& C : Noise)
		{
			C = static_cast<char>(Random());
		}
		Refused += Doc.ParseFromString(Noise) ? 0 : 1;
	}
	// Some noise happens to be well-formed, mostly when it is short. Up to 99 of the 2000 inputs
	// may be accepted.
	EXPECT_GT(Refused, 1900);
}

// Documents already written depend on every field number, name and type: a change to the schema that
// moves one of them breaks stored scenes, so the whole layout is pinned by a listing in the tree.
TEST(DocumentSchema, StoredLayoutMatchesTheListing)
{
	const char* const Files[] = {"Document.proto", "Section.proto", "DataStructs.proto", "SceneNodes.proto", "Emitters.proto",
		"Materials.proto", "RenderInfo.proto", "lights.proto", "Actions.proto", "Quiz.proto", "AnimationsAndSceneStates.proto",
		"VRData.proto", "Query.proto"};
	// Makes sure every generated file is linked in and registered.
	VornicProtoBuf::Document::descriptor();
	std::vector<std::string> Actual;
	for (const char* Name : Files)
	{
		const google::protobuf::FileDescriptor* File = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(Name);
		ASSERT_NE(File, nullptr) << Name;
		EXPECT_EQ(File->package(), "VornicProtoBuf") << Name;
		// Only top-level enumerations are listed here; those nested in a message come from
		// ListLayout for that message.
		for (int Index = 0; Index < File->enum_type_count(); ++Index)
		{
			ListLayout(*File->enum_type(Index), Actual);
		}
		for (int Index = 0; Index < File->message_type_count(); ++Index)
		{
			ListLayout(*File->message_type(Index), Actual);
		}
	}
	std::ifstream Listing(std::string(VORNIC_PROTO_TESTS_DIR) + "/DocumentLayout.txt");
	// Stops here if the listing cannot be opened; otherwise each line of the schema would be
	// reported as unlisted.
	ASSERT_TRUE(Listing.good());
	std::set<std::string> Expected;
	for (std::string Line; std::getline(Listing, Line);)
	{
		// Blank lines and lines starting with # are skipped. The rest goes into a set, so the
		// order of the listing does not matter.
		if (!Line.empty() && Line[0] != '#')
		{
			Expected.insert(Line);
		}
	}
	// The set drops duplicates, so equal sizes mean that no line occurred twice.
	const std::set<std::string> Found(Actual.begin(), Actual.end());
	EXPECT_EQ(Found.size(), Actual.size()) << "a line of the layout appears twice";
	// Both directions are needed: this loop finds removed entries and the next finds added ones. A
	// renamed or renumbered field fails in both, once with its old line and once with its new one.
	for (const std::string& Line : Expected)
	{
		EXPECT_TRUE(Found.count(Line)) << "missing from the schema: " << Line;
	}
	for (const std::string& Line : Actual)
	{
		EXPECT_TRUE(Expected.count(Line)) << "not in the listing: " << Line;
	}
}
