// One .vrsim scene document read by the viewer's document reader, as a scene opens from a package:
// every record it queues is taken. The reader takes a scene graph's vertex, normal and polygon tables
// straight from the bytes and hands protobuf the rest; here the same bytes are also parsed whole by
// protobuf, and the two must agree: the split document parses exactly when the whole one does, and
// every table read from the bytes holds what protobuf's parse holds (its GUID and every value). A
// texture the document names is looked for only inside the document's folder. A document protobuf
// parses is then written again (protobuf's own writer, as the viewer's document writer ends) and read
// back by the reader, which must queue the same records of the same entities.
#include "Data/VornicData.h"
#include "Readers/VornicDocumentWire.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"

#include "Document.pb.h"
#include "FuzzFiles.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void Fail(const char* What)
{
	std::fprintf(stderr, "%s\n", What);
	std::abort();
}

// Parses as the reader parses: the whole input, no total limit but int's.
bool Parse(const uint8* Data, size_t Size, VornicProtoBuf::Document& Out)
{
	if (Size > size_t(INT_MAX))
	{
		return false;
	}
	google::protobuf::io::CodedInputStream Coded(Data, int(Size));
	Coded.SetTotalBytesLimit(INT_MAX);
	return Out.ParseFromCodedStream(&Coded) && Coded.ConsumedEntireMessage();
}

void SameDoubles(const VornicDocumentWire::FTable& Wire, const VornicProtoBuf::Vector3DTable& Parsed)
{
	if (Wire.Guid != Parsed.guid() || Wire.NumValues != size_t(Parsed.vectors_size()))
	{
		Fail("a vector table read from the bytes differs from protobuf's in its GUID or size");
	}
	std::vector<uint8> Scratch;
	const uint8* Run = VornicDocumentWire::Doubles(Wire, Scratch);
	for (int Index = 0; Index < Parsed.vectors_size(); ++Index)
	{
		const double Value = VornicDocumentWire::DoubleAt(Run, size_t(Index));
		const double Expected = Parsed.vectors(Index);
		if (std::memcmp(&Value, &Expected, sizeof(double)) != 0)
		{
			Fail("a vector table read from the bytes differs from protobuf's in a value");
		}
	}
}

void SameIndices(const VornicDocumentWire::FTable& Wire, const VornicProtoBuf::PolyTable& Parsed)
{
	if (Wire.Guid != Parsed.guid() || Wire.NumValues != size_t(Parsed.polys_size()))
	{
		Fail("a polygon table read from the bytes differs from protobuf's in its GUID or size");
	}
	std::vector<uint32> Values(Wire.NumValues);
	VornicDocumentWire::ReadUInt32s(Wire, Values.data(), Values.size());
	for (int Index = 0; Index < Parsed.polys_size(); ++Index)
	{
		if (Values[size_t(Index)] != Parsed.polys(Index))
		{
			Fail("a polygon table read from the bytes differs from protobuf's in a value");
		}
	}
}

// The fast path against protobuf's own parse of the same bytes.
void CompareWithProtobuf(const uint8* Data, size_t Size)
{
	VornicProtoBuf::Document Whole;
	const bool bWhole = Parse(Data, Size, Whole);
	std::string Stripped;
	std::vector<VornicDocumentWire::FGraphTables> Tables;
	if (!VornicDocumentWire::SplitDocument(Data, Size, Stripped, Tables))
	{
		return;
	}
	VornicProtoBuf::Document Rest;
	const bool bRest = Parse(reinterpret_cast<const uint8*>(Stripped.data()), Stripped.size(), Rest);
	if (bRest != bWhole)
	{
		Fail(bWhole ? "a document protobuf parses fails once its tables are read from the bytes"
					: "a document protobuf refuses parses once its tables are read from the bytes");
	}
	if (!bWhole)
	{
		return;
	}
	if (Tables.size() != size_t(Whole.sections_size()))
	{
		Fail("the split document has another number of sections than protobuf's parse");
	}
	for (int Section = 0; Section < Whole.sections_size(); ++Section)
	{
		const VornicDocumentWire::FGraphTables& Wire = Tables[size_t(Section)];
		if (!Wire.bPresent)
		{
			continue;
		}
		const VornicProtoBuf::SceneGraph& Graph = Whole.sections(Section).scenegraph();
		if (Wire.Vertices.size() != size_t(Graph.vertices_size()) || Wire.Normals.size() != size_t(Graph.normals_size())
			|| Wire.Polygons.size() != size_t(Graph.polygons_size()))
		{
			Fail("the split document has another number of tables than protobuf's parse");
		}
		for (int Index = 0; Index < Graph.vertices_size(); ++Index)
		{
			SameDoubles(Wire.Vertices[size_t(Index)], Graph.vertices(Index));
		}
		for (int Index = 0; Index < Graph.normals_size(); ++Index)
		{
			SameDoubles(Wire.Normals[size_t(Index)], Graph.normals(Index));
		}
		for (int Index = 0; Index < Graph.polygons_size(); ++Index)
		{
			SameIndices(Wire.Polygons[size_t(Index)], Graph.polygons(Index));
		}
	}
}

// What a read queued, in sorted order: each record's kind, and for an actor (a node, a material, a
// sequence, a scene state) its kind and the entity it is of. Progress reports are left out (their
// figures follow the file's size), the order of the records is not compared (protobuf writes a
// message's fields in the order of their numbers, whatever order they were read in), nor the keys
// of records that the reader makes up itself.
using FRecordList = std::vector<std::string>;

std::string Describe(const FVornicLoadedData& Record)
{
	std::string Text = std::to_string(Record.GetType());
	if (Record.GetType() == EVornicLoadedKind::Actor)
	{
		Text += "/" + std::to_string(static_cast<const FVornicLoadedActorData&>(Record).GetLoadedActorType()) + " "
			+ TCHAR_TO_UTF8(*Record.GUID.ToString());
	}
	return Text;
}

FRecordList ReadAsTheViewerDoes(const FString& Path, const FString& Folder)
{
	FRecordList Records;
	UVornicData::MainPackageID = 1;
	TSharedPtr<FVornicReaderPackageManager> Manager = MakeShared<FVornicReaderPackageManager>();
	Manager->Package->PackageGUID = FVornicGUID(1, FGuid(0x11, 0x22, 0x33, 0x44));
	TSharedPtr<IVornicReader> Reader = MakeShared<FVornicProtoSimReader>();
	Reader->PackageManager = Manager.Get();
	FReaderInitData Init;
	Init.FilePath = Path;
	if (Reader->Init(Init))
	{
		Reader->ReadAsync();
	}
	FVornicLoadedDataPtr Record;
	while (Manager->Package->RecordQueue.Dequeue(Record))
	{
		if (!Record.IsValid())
		{
			Fail("the reader queued an empty record");
		}
		if (Record->GetType() != EVornicLoadedKind::Progress)
		{
			Records.push_back(Describe(*Record));
		}
		if (Record->GetType() == EVornicLoadedKind::Texture)
		{
			const FString& File = static_cast<const FVornicLoadedTexture&>(*Record).FilePath;
			if (!File.IsEmpty() && !File.StartsWith(Folder + TEXT("/")))
			{
				Fail("a texture of the document is looked for outside its folder");
			}
		}
	}
	std::sort(Records.begin(), Records.end());
	return Records;
}

// The document as protobuf's writer gives it again, or empty when protobuf does not parse it.
std::string WrittenAgain(const uint8* Data, size_t Size)
{
	VornicProtoBuf::Document Whole;
	std::string Bytes;
	if (!Parse(Data, Size, Whole) || !Whole.SerializeToString(&Bytes))
	{
		return std::string();
	}
	return Bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	CompareWithProtobuf(Data, Size);
	const FString Folder = UTF8_TO_TCHAR(VornicFuzz::Folder().c_str());
	const FString Path = UTF8_TO_TCHAR(VornicFuzz::WriteInput("scene.vrsim", Data, Size).c_str());
	const FRecordList Read = ReadAsTheViewerDoes(Path, Folder);
	const std::string Again = WrittenAgain(Data, Size);
	if (Again.empty())
	{
		return 0;
	}
	const FString AgainPath = UTF8_TO_TCHAR(
		VornicFuzz::WriteInput("again.vrsim", reinterpret_cast<const uint8_t*>(Again.data()), Again.size()).c_str());
	if (ReadAsTheViewerDoes(AgainPath, Folder) != Read)
	{
		Fail("a document written again reads into other records than the one it was written from");
	}
	return 0;
}
