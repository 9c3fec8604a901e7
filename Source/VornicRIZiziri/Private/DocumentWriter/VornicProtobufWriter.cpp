#include "DocumentWriter/VornicProtobufWriter.h"

#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Document.pb.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Section.pb.h"
#include "System/VornicViewerGameState.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicDocumentWriter, Log, All);

namespace
{
	// The document format version this writer produces.
	constexpr int32 DocumentVersion = 160005;

	std::string ToUtf8(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	// Live matrix (row-vector form, translation in the last row) to the document's matrix: its
	// transpose with the first axis mirrored; the bottom row is not mirrored.
	void WriteMatrix(const FMatrix& M, VornicProtoBuf::Matrix& Out)
	{
		Out.set_m00(M.M[0][0]);
		Out.set_m01(-M.M[1][0]);
		Out.set_m02(-M.M[2][0]);
		Out.set_m03(-M.M[3][0]);
		Out.set_m10(-M.M[0][1]);
		Out.set_m11(M.M[1][1]);
		Out.set_m12(M.M[2][1]);
		Out.set_m13(M.M[3][1]);
		Out.set_m20(-M.M[0][2]);
		Out.set_m21(M.M[1][2]);
		Out.set_m22(M.M[2][2]);
		Out.set_m23(M.M[3][2]);
		Out.set_m30(M.M[0][3]);
		Out.set_m31(M.M[1][3]);
		Out.set_m32(M.M[2][3]);
		Out.set_m33(M.M[3][3]);
	}

	// Writes the bytes to a fresh file beside Path and renames it over Path, so that a reader never
	// sees a half-written document and a failed write leaves the old file as it was.
	bool WriteFileAtomically(const FString& Path, const std::string& Bytes)
	{
		const std::string Target = ToUtf8(Path);
		const std::string Temp = Target + ".tmp-" + std::to_string(::getpid()) + "-"
			+ ToUtf8(FGuid::NewGuid().ToString(EGuidFormats::Digits));
		const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (Fd < 0)
		{
			return false;
		}
		size_t Written = 0;
		bool bOk = true;
		while (Written < Bytes.size())
		{
			const ssize_t N = ::write(Fd, Bytes.data() + Written, Bytes.size() - Written);
			if (N < 0 && errno == EINTR)
			{
				continue;
			}
			if (N <= 0)
			{
				bOk = false;
				break;
			}
			Written += static_cast<size_t>(N);
		}
		bOk = ::fsync(Fd) == 0 && bOk;
		bOk = ::close(Fd) == 0 && bOk;
		if (!bOk || ::rename(Temp.c_str(), Target.c_str()) != 0)
		{
			::unlink(Temp.c_str());
			return false;
		}
		return true;
	}

	// Builds the scene-graph section's nodes and transforms from the registry's node list.
	class FSceneGraphBuilder
	{
	public:
		FSceneGraphBuilder(const UVornicData& InData, VornicProtoBuf::SceneGraph& InGraph) : Data(InData), Graph(InGraph) {}

		void WriteNodes()
		{
			for (AVornicTransformNode* Node : Data.SceneNodes)
			{
				if (IsValid(Node) && !Node->IsActorBeingDestroyed())
				{
					WriteNode(*Node);
				}
			}
		}

	private:
		void WriteNode(const AVornicTransformNode& Node)
		{
			VornicProtoBuf::SceneNode& Out = *Graph.add_scenenodes();
			Out.set_guid(ToUtf8(VornicProtobufWriter::RemapGuid(Node.GetEntityGuid())));
			Out.set_name(ToUtf8(Node.GetNodeName()));
			Out.set_visibile(!Node.IsHidden());
			// The parent is written only when it is itself a node of the scene; nodes right below the
			// scene root carry no parent.
			if (const AVornicTransformNode* Parent = Cast<AVornicTransformNode>(Node.GetAttachParentActor());
				Parent && Data.SceneNodes.Contains(const_cast<AVornicTransformNode*>(Parent)))
			{
				Out.set_parentguid(ToUtf8(VornicProtobufWriter::RemapGuid(Parent->GetEntityGuid())));
			}
			Out.set_transformguid(ToUtf8(VornicProtobufWriter::RemapGuid(WriteTransform(Node))));
		}

		// The shared record is written once while the node still sits where the record says
		// (translation and rotation compared exactly); a node moved away from it, or one without a
		// record, gets a transform of its own under a fresh key.
		FVornicGUID WriteTransform(const AVornicTransformNode& Node)
		{
			const USceneComponent* Root = Node.GetRootComponent();
			const FTransform Live = Root ? Root->GetRelativeTransform() : FTransform::Identity;
			const TSharedPtr<FVornicTransform>& Record = Node.GetVornicTransform();
			if (Record)
			{
				const FTransform& Stored = Record->GetTransform();
				const bool bUnchanged = Stored.GetTranslation() == Live.GetTranslation()
					&& Stored.GetRotation().X == Live.GetRotation().X && Stored.GetRotation().Y == Live.GetRotation().Y
					&& Stored.GetRotation().Z == Live.GetRotation().Z && Stored.GetRotation().W == Live.GetRotation().W;
				if (bUnchanged)
				{
					AddTransform(Record->ToMatrix(), Record->GetEntityGuid());
					return Record->GetEntityGuid();
				}
			}
			const int32 PackageID = Record ? Record->GetEntityGuid().PackageID : Node.GetEntityGuid().PackageID;
			const FVornicGUID Fresh = FVornicGUID::Generate(PackageID);
			AddTransform(Live.ToMatrixWithScale(), Fresh);
			return Fresh;
		}

		void AddTransform(const FMatrix& Matrix, const FVornicGUID& Key)
		{
			if (Written.Contains(Key))
			{
				return;
			}
			Written.Add(Key);
			VornicProtoBuf::Transform& Out = *Graph.add_transforms();
			Out.set_guid(ToUtf8(VornicProtobufWriter::RemapGuid(Key)));
			WriteMatrix(Matrix, *Out.mutable_transformmatrix());
		}

		const UVornicData& Data;
		VornicProtoBuf::SceneGraph& Graph;
		TSet<FVornicGUID> Written;
	};

	void BuildDocument(const UVornicData* Data, VornicProtoBuf::Document& Doc)
	{
		Doc.set_version(DocumentVersion);
		if (Data)
		{
			Doc.set_vieweronly(Data->GetViewerOnly());
			Doc.set_readonly(Data->GetVornicReadOnly());
		}
		Doc.mutable_documentsettings();

		// Section order: queries, scene graph, render information, animation, VR data; every one is
		// present even when empty.
		Doc.add_sections()->mutable_queries();
		VornicProtoBuf::Section& SceneSection = *Doc.add_sections();
		SceneSection.set_name("SceneGraph");
		VornicProtoBuf::SceneGraph& Graph = *SceneSection.mutable_scenegraph();
		if (Data)
		{
			FSceneGraphBuilder(*Data, Graph).WriteNodes();
		}
		VornicProtoBuf::Section& RenderSection = *Doc.add_sections();
		RenderSection.set_name("RenderInfo");
		RenderSection.mutable_scenerenderinfo();
		Doc.add_sections()->mutable_animation();
		Doc.add_sections()->mutable_vrdata();
	}
}

FString VornicProtobufWriter::RemapGuid(const FVornicGUID& Guid)
{
	static TMap<FVornicGUID, FString> ReguidMap;
	if (!Guid.IsValid())
	{
		return FString();
	}
	if (const FString* Known = ReguidMap.Find(Guid))
	{
		return *Known;
	}
	const FGuid Printed = Guid.PackageID == UVornicData::MainPackageID ? Guid.Guid : FGuid::NewGuid();
	return ReguidMap.Add(Guid, Printed.ToString(EGuidFormats::DigitsWithHyphens));
}

bool VornicProtobufWriter::IsWritableLocation(const FString& Path)
{
	return FVornicVRPackageManager::IsInsideViewerFolders(Path);
}

VornicProtobufWriter::VornicProtobufWriter(FString Path, UWorld* InWorld, AVornicViewerGameState* InGameState)
	: DocumentPath(MoveTemp(Path)), World(InWorld), GameState(InGameState)
{
	if (!IsWritableLocation(DocumentPath))
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("A scene document is written only inside the package and data folders"));
		return;
	}
	VornicProtoBuf::Document Doc;
	BuildDocument(GameState ? GameState->GetVornicData() : nullptr, Doc);
	std::string Bytes;
	if (!Doc.SerializeToString(&Bytes))
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("The scene document could not be serialized"));
		return;
	}
	bWritten = WriteFileAtomically(DocumentPath, Bytes);
	if (!bWritten)
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("The scene document could not be written to %s"), *DocumentPath);
	}
}
