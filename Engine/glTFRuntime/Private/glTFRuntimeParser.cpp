#include "glTFRuntimeParser.h"

#include "glTFRuntimeModel.h"

#include "Animation/MorphTarget.h"
#include "Animation/Skeleton.h"
#include "Async/Async.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "Misc/CappedFile.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>
#include <fstream>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogglTFRuntime, Log, All);

namespace glTFRuntime::Private
{
	// A skeletal mesh made off the game thread; objects are created from it on the game thread.
	struct FSkeletalMeshBuild
	{
		TArray<FMeshBoneInfo> Bones;
		TArray<FTransform> Poses;
		TArray<FMatrix44f> InverseBind;
		TUniquePtr<FSkeletalMeshRenderData> RenderData;
		TArray<FName> MaterialSlots;
		struct FMorph
		{
			FName Name;
			TArray<FMorphTargetDelta> Deltas;
		};
		TArray<FMorph> Morphs;
		FBox Bounds = FBox(ForceInit);
		FString MeshName;
	};

	namespace
	{
		// Bone indices are 16 bits wide.
		constexpr int32 MaxBones = 65535;

		// File access for external buffers: only plain relative names inside the file's folder.
		struct FFileAccess
		{
			std::string BaseDirectory;
			int64 MaxFileSize = 0;
		};

		// tinygltf hands full paths (base directory joined with the URI); the URI part must stay inside.
		bool ResolveInside(const std::string& FullPath, const FFileAccess& Access, std::string& Out)
		{
			if (Access.BaseDirectory.empty())
			{
				return false;
			}
			std::string Base = Access.BaseDirectory;
			if (Base.back() != '/')
			{
				Base += '/';
			}
			if (FullPath.compare(0, Base.size(), Base) != 0)
			{
				return false;
			}
			FString Inside;
			if (!FConfinedPath::Normalise(UTF8_TO_TCHAR(FullPath.substr(Base.size()).c_str()), Inside))
			{
				return false;
			}
			Out = Base + std::string(TCHAR_TO_UTF8(*Inside));
			return true;
		}

		bool FileExistsCallback(const std::string& AbsFilename, void* UserData)
		{
			const FFileAccess& Access = *static_cast<const FFileAccess*>(UserData);
			std::string Path;
			if (!ResolveInside(AbsFilename, Access, Path))
			{
				return false;
			}
			std::ifstream File(Path, std::ios::binary);
			return File.good();
		}

		std::string ExpandFilePathCallback(const std::string& Path, void*)
		{
			return Path; // no expansion of ~, variables or commands
		}

		bool ReadWholeFileCallback(std::vector<unsigned char>* Out, std::string* Err, const std::string& Filepath, void* UserData)
		{
			const FFileAccess& Access = *static_cast<const FFileAccess*>(UserData);
			std::string Path;
			if (!ResolveInside(Filepath, Access, Path))
			{
				if (Err)
				{
					*Err += "refused an external file outside the model's folder\n";
				}
				return false;
			}
			int64 Size = -1;
			ECappedFileRead Read = ECappedFileRead::Missing;
			const TUniquePtr<IFileHandle> File = FCappedFile::Open(UTF8_TO_TCHAR(Path.c_str()), Access.MaxFileSize, Size, Read);
			if (!File)
			{
				if (Err)
				{
					*Err += Read == ECappedFileRead::TooLarge ? "external file too large\n" : "missing external file\n";
				}
				return false;
			}
			Out->resize(size_t(Size));
			return Size == 0 || File->Read(Out->data(), Size);
		}

		bool WriteWholeFileCallback(std::string* Err, const std::string&, const std::vector<unsigned char>&, void*)
		{
			if (Err)
			{
				*Err += "writing is not supported\n";
			}
			return false;
		}

		// Images are not decoded here (materials are the caller's); the bytes are kept as they are.
		bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
		{
			return true;
		}

		FString ToFString(const std::string& S)
		{
			return FString(UTF8_TO_TCHAR(S.c_str()));
		}

		// The JSON text of a file: the whole text, or the first chunk of a binary file.
		bool ExtractJson(const uint8* Data, int64 Size, bool& bOutBinary, FString& OutJson, FString& OutError)
		{
			bOutBinary = Size >= 4 && std::memcmp(Data, "glTF", 4) == 0;
			if (!bOutBinary)
			{
				std::string Text(reinterpret_cast<const char*>(Data), size_t(Size));
				OutJson = FString(UTF8_TO_TCHAR(Text.c_str()));
				return true;
			}
			if (Size < 20)
			{
				OutError = TEXT("a binary glTF file shorter than its header");
				return false;
			}
			uint32 Version = 0, Length = 0, ChunkLength = 0, ChunkType = 0;
			std::memcpy(&Version, Data + 4, 4);
			std::memcpy(&Length, Data + 8, 4);
			std::memcpy(&ChunkLength, Data + 12, 4);
			std::memcpy(&ChunkType, Data + 16, 4);
			if (Version != 2)
			{
				OutError = TEXT("a binary glTF file of another version than 2");
				return false;
			}
			if (int64(Length) > Size || Length < 20 || ChunkType != 0x4E4F534Au || int64(ChunkLength) > int64(Length) - 20)
			{
				OutError = TEXT("a binary glTF file whose lengths do not fit the data (truncated or corrupt)");
				return false;
			}
			std::string Text(reinterpret_cast<const char*>(Data + 20), size_t(ChunkLength));
			OutJson = FString(UTF8_TO_TCHAR(Text.c_str()));
			return true;
		}

		FBasis MakeBasis(const FglTFRuntimeConfig& Config, FString& OutError)
		{
			FBasis Basis;
			Basis.Scale = Config.SceneScale;
			FMatrix M(ForceInit);
			switch (Config.TransformBaseType)
			{
			case EglTFRuntimeTransformBaseType::Default:
				M.M[0][1] = -1; // glTF X -> engine -Y
				M.M[1][2] = 1;  // glTF Y -> engine Z
				M.M[2][0] = 1;  // glTF Z -> engine X
				break;
			case EglTFRuntimeTransformBaseType::Identity:
				M.M[0][0] = M.M[1][1] = M.M[2][2] = 1;
				break;
			case EglTFRuntimeTransformBaseType::IdentityXInverted:
				M.M[0][0] = -1;
				M.M[1][1] = M.M[2][2] = 1;
				break;
			case EglTFRuntimeTransformBaseType::Matrix:
				M = Config.BasisMatrix;
				M.M[3][0] = M.M[3][1] = M.M[3][2] = 0;
				M.M[0][3] = M.M[1][3] = M.M[2][3] = 0;
				break;
			}
			M.M[3][3] = 1;
			const double Det = M.Determinant();
			if (!FMath::IsFinite(Det) || FMath::Abs(Det) < 1e-12 || !FMath::IsFinite(Config.SceneScale) || Config.SceneScale <= 0)
			{
				OutError = TEXT("the basis matrix or scene scale cannot be inverted");
			}
			Basis.M = M;
			Basis.Inverse = M.Inverse();
			Basis.bMirrors = Det < 0;
			return Basis;
		}

		// Parent of every node; false for a node with two parents, a child index out of range or a loop.
		bool BuildHierarchy(const tinygltf::Model& Model, TArray<int32>& OutParents)
		{
			const int32 NumNodes = int32(Model.nodes.size());
			OutParents.Init(INDEX_NONE, NumNodes);
			for (int32 n = 0; n < NumNodes; ++n)
			{
				for (const int Child : Model.nodes[size_t(n)].children)
				{
					if (Child < 0 || Child >= NumNodes || Child == n || OutParents[Child] != INDEX_NONE)
					{
						return false;
					}
					OutParents[Child] = n;
				}
			}
			for (int32 n = 0; n < NumNodes; ++n)
			{
				int32 Steps = 0;
				for (int32 p = OutParents[n]; p != INDEX_NONE; p = OutParents[p])
				{
					if (++Steps > NumNodes)
					{
						return false;
					}
				}
			}
			return true;
		}

		// World matrix (glTF space, row form) of a node through its ancestors.
		FMatrix NodeWorldMatrix(const tinygltf::Model& Model, const TArray<int32>& Parents, int32 Node)
		{
			FMatrix World = NodeLocalMatrix(Model.nodes[size_t(Node)]);
			for (int32 p = Parents[Node]; p != INDEX_NONE; p = Parents[p])
			{
				World = World * NodeLocalMatrix(Model.nodes[size_t(p)]);
			}
			return World;
		}

		FVector3f AnyPerpendicular(const FVector3f& N)
		{
			const FVector3f Axis = FMath::Abs(N.X) < 0.9f ? FVector3f(1, 0, 0) : FVector3f(0, 1, 0);
			FVector3f T = Axis - N * FVector3f::DotProduct(Axis, N);
			const float Len = T.Size();
			return Len > 1e-6f ? T / Len : FVector3f(1, 0, 0);
		}

		// One primitive's streams, already in engine space.
		struct FPrimitiveData
		{
			TArray<FVector3f> Positions;
			TArray<FVector3f> Normals;
			TArray<FVector4f> Tangents; // xyz and the glTF bitangent sign
			TArray<FVector2f> UVs[4];
			int32 NumUVs = 0;
			TArray<FColor> Colors;
			TArray<uint32> Joints;   // 4 or 8 per vertex
			TArray<float> Weights;   // matching Joints
			int32 NumInfluenceSets = 0;
			TArray<uint32> Indices;
			int32 Material = INDEX_NONE;
			TArray<TArray<FVector3f>> MorphPositions;
			TArray<TArray<FVector3f>> MorphNormals;
		};

		bool ReadPrimitive(const tinygltf::Model& Model, const tinygltf::Primitive& Prim, const FBasis& Basis, bool bWantSkin, FPrimitiveData& Out, FString& OutError)
		{
			auto Attribute = [&Prim](const char* Name) -> int32
			{
				const auto It = Prim.attributes.find(Name);
				return It == Prim.attributes.end() ? INDEX_NONE : It->second;
			};
			const int32 PositionAccessor = Attribute("POSITION");
			if (PositionAccessor == INDEX_NONE)
			{
				OutError = TEXT("a primitive without positions");
				return false;
			}
			TArray<float> Floats;
			if (!ReadFloats(Model, PositionAccessor, 3, Floats, OutError))
			{
				return false;
			}
			const int32 NumVerts = Floats.Num() / 3;
			if (NumVerts == 0)
			{
				OutError = TEXT("a primitive without vertices");
				return false;
			}
			Out.Positions.SetNum(NumVerts);
			for (int32 v = 0; v < NumVerts; ++v)
			{
				Out.Positions[v] = Basis.Position(FVector3f(Floats[v * 3], Floats[v * 3 + 1], Floats[v * 3 + 2]));
			}
			// Indices (or one triangle per three vertices), whole triangles, in range.
			if (Prim.indices >= 0)
			{
				if (!ReadUInts(Model, Prim.indices, 1, Out.Indices, OutError))
				{
					return false;
				}
			}
			else
			{
				Out.Indices.SetNum(NumVerts);
				for (int32 i = 0; i < NumVerts; ++i)
				{
					Out.Indices[i] = uint32(i);
				}
			}
			if (Out.Indices.Num() < 3 || Out.Indices.Num() % 3 != 0)
			{
				OutError = TEXT("a primitive whose indices are not whole triangles");
				return false;
			}
			for (const uint32 Index : Out.Indices)
			{
				if (Index >= uint32(NumVerts))
				{
					OutError = TEXT("a primitive index is out of range");
					return false;
				}
			}
			if (Basis.bMirrors)
			{
				// A mirrored space turns the winding: swap two corners to keep the faces' front.
				for (int32 t = 0; t + 2 < Out.Indices.Num(); t += 3)
				{
					Swap(Out.Indices[t + 1], Out.Indices[t + 2]);
				}
			}
			// Normals: given, or smooth ones from the triangles.
			const int32 NormalAccessor = Attribute("NORMAL");
			if (NormalAccessor != INDEX_NONE && ReadFloats(Model, NormalAccessor, 3, Floats, OutError) && Floats.Num() == NumVerts * 3)
			{
				Out.Normals.SetNum(NumVerts);
				for (int32 v = 0; v < NumVerts; ++v)
				{
					Out.Normals[v] = Basis.Direction(FVector3f(Floats[v * 3], Floats[v * 3 + 1], Floats[v * 3 + 2])).GetSafeNormal();
				}
			}
			else
			{
				if (NormalAccessor != INDEX_NONE)
				{
					OutError = TEXT("a primitive's normals do not match its vertices");
					return false;
				}
				Out.Normals.Init(FVector3f::ZeroVector, NumVerts);
				for (int32 t = 0; t + 2 < Out.Indices.Num(); t += 3)
				{
					const FVector3f& A = Out.Positions[Out.Indices[t]];
					const FVector3f& B = Out.Positions[Out.Indices[t + 1]];
					const FVector3f& C = Out.Positions[Out.Indices[t + 2]];
					const FVector3f N = FVector3f::CrossProduct(B - A, C - A);
					for (int32 k = 0; k < 3; ++k)
					{
						Out.Normals[Out.Indices[t + k]] += N;
					}
				}
				for (FVector3f& N : Out.Normals)
				{
					N = N.IsNearlyZero() ? FVector3f(0, 0, 1) : N.GetSafeNormal();
				}
			}
			const int32 TangentAccessor = Attribute("TANGENT");
			Out.Tangents.SetNum(NumVerts);
			if (TangentAccessor != INDEX_NONE)
			{
				if (!ReadFloats(Model, TangentAccessor, 4, Floats, OutError) || Floats.Num() != NumVerts * 4)
				{
					OutError = TEXT("a primitive's tangents do not match its vertices");
					return false;
				}
				for (int32 v = 0; v < NumVerts; ++v)
				{
					const FVector3f T = Basis.Direction(FVector3f(Floats[v * 4], Floats[v * 4 + 1], Floats[v * 4 + 2])).GetSafeNormal();
					Out.Tangents[v] = FVector4f(T, Floats[v * 4 + 3] < 0 ? -1.f : 1.f);
				}
			}
			else
			{
				for (int32 v = 0; v < NumVerts; ++v)
				{
					Out.Tangents[v] = FVector4f(AnyPerpendicular(Out.Normals[v]), 1.f);
				}
			}
			for (int32 c = 0; c < 4; ++c)
			{
				const int32 UVAccessor = Attribute(c == 0 ? "TEXCOORD_0" : c == 1 ? "TEXCOORD_1" : c == 2 ? "TEXCOORD_2" : "TEXCOORD_3");
				if (UVAccessor == INDEX_NONE)
				{
					break;
				}
				if (!ReadFloats(Model, UVAccessor, 2, Floats, OutError) || Floats.Num() != NumVerts * 2)
				{
					OutError = TEXT("a primitive's texture coordinates do not match its vertices");
					return false;
				}
				Out.UVs[c].SetNum(NumVerts);
				for (int32 v = 0; v < NumVerts; ++v)
				{
					Out.UVs[c][v] = FVector2f(Floats[v * 2], Floats[v * 2 + 1]);
				}
				Out.NumUVs = c + 1;
			}
			const int32 ColorAccessor = Attribute("COLOR_0");
			if (ColorAccessor != INDEX_NONE)
			{
				const int64 Comps = Model.accessors.size() > size_t(ColorAccessor) && Model.accessors[size_t(ColorAccessor)].type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
				if (!ReadFloats(Model, ColorAccessor, int32(Comps), Floats, OutError) || Floats.Num() != NumVerts * Comps)
				{
					OutError = TEXT("a primitive's colours do not match its vertices");
					return false;
				}
				Out.Colors.SetNum(NumVerts);
				for (int32 v = 0; v < NumVerts; ++v)
				{
					const float* C = &Floats[int32(v * Comps)];
					Out.Colors[v] = FLinearColor(C[0], C[1], C[2], Comps == 4 ? C[3] : 1.f).ToFColor(true);
				}
			}
			if (bWantSkin)
			{
				for (int32 Set = 0; Set < 2; ++Set)
				{
					const int32 JointAccessor = Attribute(Set == 0 ? "JOINTS_0" : "JOINTS_1");
					const int32 WeightAccessor = Attribute(Set == 0 ? "WEIGHTS_0" : "WEIGHTS_1");
					if (JointAccessor == INDEX_NONE || WeightAccessor == INDEX_NONE)
					{
						break;
					}
					TArray<uint32> Joints;
					TArray<float> Weights;
					if (!ReadUInts(Model, JointAccessor, 4, Joints, OutError) || !ReadFloats(Model, WeightAccessor, 4, Weights, OutError))
					{
						return false;
					}
					if (Joints.Num() != NumVerts * 4 || Weights.Num() != NumVerts * 4)
					{
						OutError = TEXT("a primitive's joints or weights do not match its vertices");
						return false;
					}
					Out.Joints.Append(Joints);
					Out.Weights.Append(Weights);
					Out.NumInfluenceSets = Set + 1;
				}
			}
			// Morph targets: offsets per vertex.
			for (const std::map<std::string, int>& Target : Prim.targets)
			{
				TArray<FVector3f>& Positions = Out.MorphPositions.AddDefaulted_GetRef();
				TArray<FVector3f>& Normals = Out.MorphNormals.AddDefaulted_GetRef();
				const auto P = Target.find("POSITION");
				if (P != Target.end())
				{
					if (!ReadFloats(Model, P->second, 3, Floats, OutError) || Floats.Num() != NumVerts * 3)
					{
						OutError = TEXT("a morph target does not match its primitive's vertices");
						return false;
					}
					Positions.SetNum(NumVerts);
					for (int32 v = 0; v < NumVerts; ++v)
					{
						Positions[v] = Basis.Position(FVector3f(Floats[v * 3], Floats[v * 3 + 1], Floats[v * 3 + 2]));
					}
				}
				const auto N = Target.find("NORMAL");
				if (N != Target.end())
				{
					if (!ReadFloats(Model, N->second, 3, Floats, OutError) || Floats.Num() != NumVerts * 3)
					{
						OutError = TEXT("a morph target does not match its primitive's vertices");
						return false;
					}
					Normals.SetNum(NumVerts);
					for (int32 v = 0; v < NumVerts; ++v)
					{
						Normals[v] = Basis.Direction(FVector3f(Floats[v * 3], Floats[v * 3 + 1], Floats[v * 3 + 2]));
					}
				}
			}
			Out.Material = Prim.material;
			return true;
		}

		// Influences of one vertex as 16-bit weights adding up to 65535, strongest first.
		bool QuantizeInfluences(const uint32* Joints, const float* Weights, int32 Count, const TArray<int32>& JointToBone, int32 MaxInfluences, FSkinWeightInfo& Out, FString& OutError)
		{
			struct FInfluence
			{
				int32 Bone;
				float Weight;
			};
			TArray<FInfluence> List;
			for (int32 k = 0; k < Count; ++k)
			{
				const float W = Weights[k];
				if (!FMath::IsFinite(W) || W < 0.f)
				{
					OutError = TEXT("a skin weight is negative or not a number");
					return false;
				}
				if (W == 0.f)
				{
					continue;
				}
				if (Joints[k] >= uint32(JointToBone.Num()))
				{
					OutError = TEXT("a vertex names a joint the skin lacks");
					return false;
				}
				const int32 Bone = JointToBone[int32(Joints[k])];
				bool bMerged = false;
				for (FInfluence& I : List)
				{
					if (I.Bone == Bone)
					{
						I.Weight += W;
						bMerged = true;
					}
				}
				if (!bMerged)
				{
					List.Add({Bone, W});
				}
			}
			List.StableSort([](const FInfluence& A, const FInfluence& B) { return A.Weight > B.Weight; });
			if (List.Num() > MaxInfluences)
			{
				List.SetNum(MaxInfluences);
			}
			float Total = 0.f;
			for (const FInfluence& I : List)
			{
				Total += I.Weight;
			}
			Out = FSkinWeightInfo();
			if (Total <= 0.f)
			{
				Out.InfluenceBones[0] = 0;
				Out.InfluenceWeights[0] = 65535;
				return true;
			}
			int32 Sum = 0;
			for (int32 k = 0; k < List.Num(); ++k)
			{
				const int32 Q = FMath::Clamp(int32(FMath::RoundToFloat(List[k].Weight / Total * 65535.f)), 0, 65535);
				Out.InfluenceBones[k] = FBoneIndexType(List[k].Bone);
				Out.InfluenceWeights[k] = uint16(Q);
				Sum += Q;
			}
			Out.InfluenceWeights[0] = uint16(FMath::Clamp(int32(Out.InfluenceWeights[0]) + (65535 - Sum), 0, 65535));
			return true;
		}
	}
}

using namespace glTFRuntime::Private;

FglTFRuntimeParser::FglTFRuntimeParser() : Model(MakeUnique<FModel>()) {}

FglTFRuntimeParser::~FglTFRuntimeParser() = default;

void FglTFRuntimeParser::SetError(const FString& Error) const
{
	FScopeLock Lock(&ErrorLock);
	LastError = Error;
}

FString FglTFRuntimeParser::GetLastError() const
{
	FScopeLock Lock(&ErrorLock);
	return LastError;
}

TSharedPtr<FglTFRuntimeParser> FglTFRuntimeParser::FromFilename(const FString& Filename, const FglTFRuntimeConfig& LoaderConfig)
{
	TArray<uint8> Bytes;
	const ECappedFileRead Read = FCappedFile::LoadBytes(Filename, LoaderConfig.MaxFileSize, Bytes);
	if (Read == ECappedFileRead::Missing)
	{
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: cannot open %s"), *Filename);
		return nullptr;
	}
	if (Read == ECappedFileRead::TooLarge)
	{
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: %s is larger than %lld bytes"), *Filename, (long long)LoaderConfig.MaxFileSize);
		return nullptr;
	}
	if (Read != ECappedFileRead::Read)
	{
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: cannot read %s"), *Filename);
		return nullptr;
	}
	FString Error;
	TSharedPtr<FglTFRuntimeParser> Parser = FromData(Bytes.GetData(), Bytes.Num(), LoaderConfig, FPaths::GetPath(Filename), &Error);
	if (!Parser)
	{
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: %s: %s"), *Filename, *Error);
	}
	return Parser;
}

TSharedPtr<FglTFRuntimeParser> FglTFRuntimeParser::FromData(const uint8* Data, int64 Size, const FglTFRuntimeConfig& LoaderConfig, const FString& BaseDirectory, FString* OutError)
{
	auto Fail = [OutError](const FString& Error) -> TSharedPtr<FglTFRuntimeParser>
	{
		if (OutError)
		{
			*OutError = Error;
		}
		return nullptr;
	};
	if (Data == nullptr || Size <= 0)
	{
		return Fail(TEXT("empty data"));
	}
	if (Size > LoaderConfig.MaxFileSize || Size > int64(MAX_int32))
	{
		return Fail(TEXT("the data is larger than accepted"));
	}
	FString BasisError;
	MakeBasis(LoaderConfig, BasisError);
	if (!BasisError.IsEmpty())
	{
		return Fail(BasisError);
	}
	bool bBinary = false;
	FString JsonText;
	FString Error;
	if (!ExtractJson(Data, Size, bBinary, JsonText, Error))
	{
		return Fail(Error);
	}
	TSharedPtr<FJsonObject> Root;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(JsonText), Root) || !Root.IsValid())
	{
		return Fail(TEXT("the JSON part cannot be read"));
	}

	TSharedPtr<FglTFRuntimeParser> Parser = MakeShareable(new FglTFRuntimeParser());
	Parser->Config = LoaderConfig;
	Parser->Root = Root;

	FFileAccess Access;
	Access.BaseDirectory = BaseDirectory.IsEmpty() ? std::string() : std::string(TCHAR_TO_UTF8(*FPaths::ConvertRelativePathToFull(BaseDirectory)));
	Access.MaxFileSize = LoaderConfig.MaxFileSize;
	tinygltf::TinyGLTF Loader;
	tinygltf::FsCallbacks Callbacks;
	Callbacks.FileExists = &FileExistsCallback;
	Callbacks.ExpandFilePath = &ExpandFilePathCallback;
	Callbacks.ReadWholeFile = &ReadWholeFileCallback;
	Callbacks.WriteWholeFile = &WriteWholeFileCallback;
	Callbacks.user_data = &Access;
	Loader.SetFsCallbacks(Callbacks);
	Loader.SetImageLoader(&SkipImage, nullptr);
	std::string Err;
	std::string Warn;
	const bool bLoaded = bBinary
		? Loader.LoadBinaryFromMemory(&Parser->Model->Model, &Err, &Warn, Data, unsigned(Size), Access.BaseDirectory)
		: Loader.LoadASCIIFromString(&Parser->Model->Model, &Err, &Warn, reinterpret_cast<const char*>(Data), unsigned(Size), Access.BaseDirectory);
	if (!bLoaded)
	{
		FString Reason = ToFString(Err).TrimStartAndEnd();
		return Fail(Reason.IsEmpty() ? FString(TEXT("not a valid glTF 2.0 file")) : Reason);
	}
	Parser->Model->bHierarchyValid = BuildHierarchy(Parser->Model->Model, Parser->Model->Parents);
	if (!Parser->Model->bHierarchyValid)
	{
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: the node hierarchy is broken (a node with two parents or a loop); no skeleton can be built from it"));
	}
	return Parser;
}

TSharedPtr<FJsonObject> FglTFRuntimeParser::GetJsonObjectFromIndex(TSharedRef<FJsonObject> JsonObject, const FString& FieldName, int32 Index) const
{
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (Index < 0 || !JsonObject->TryGetArrayField(FieldName, Array) || Array == nullptr || !Array->IsValidIndex(Index) || !(*Array)[Index].IsValid())
	{
		return nullptr;
	}
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!(*Array)[Index]->TryGetObject(Object) || Object == nullptr)
	{
		return nullptr;
	}
	return *Object;
}

TSharedPtr<FJsonObject> FglTFRuntimeParser::GetJsonObjectExtras(TSharedRef<FJsonObject> JsonObject) const
{
	const TSharedPtr<FJsonObject>* Extras = nullptr;
	if (!JsonObject->TryGetObjectField(TEXT("extras"), Extras) || Extras == nullptr)
	{
		return nullptr;
	}
	return *Extras;
}

int32 FglTFRuntimeParser::GetNumNodes() const
{
	return int32(Model->Model.nodes.size());
}

int32 FglTFRuntimeParser::GetNumMeshes() const
{
	return int32(Model->Model.meshes.size());
}

int32 FglTFRuntimeParser::GetNumSkins() const
{
	return int32(Model->Model.skins.size());
}

bool FglTFRuntimeParser::LoadNode(int32 Index, FglTFRuntimeNode& Node) const
{
	if (Index < 0 || Index >= GetNumNodes())
	{
		return false;
	}
	FString BasisError;
	const FBasis Basis = MakeBasis(Config, BasisError);
	const tinygltf::Node& Src = Model->Model.nodes[size_t(Index)];
	Node = FglTFRuntimeNode();
	Node.Index = Index;
	Node.Name = ToFString(Src.name);
	Node.Transform = Basis.Transform(NodeLocalMatrix(Src));
	Node.MeshIndex = Src.mesh;
	Node.SkinIndex = Src.skin;
	Node.CameraIndex = Src.camera;
	for (const int Child : Src.children)
	{
		Node.ChildrenIndices.Add(Child);
	}
	Node.ParentIndex = Model->Parents.IsValidIndex(Index) ? Model->Parents[Index] : INDEX_NONE;
	return true;
}

bool FglTFRuntimeParser::GetAllNodes(TArray<FglTFRuntimeNode>& Nodes) const
{
	Nodes.Reset();
	for (int32 i = 0; i < GetNumNodes(); ++i)
	{
		LoadNode(i, Nodes.AddDefaulted_GetRef());
	}
	return Nodes.Num() > 0;
}

bool FglTFRuntimeParser::MeshHasMorphTargets(int32 MeshIndex) const
{
	if (MeshIndex < 0 || MeshIndex >= GetNumMeshes())
	{
		return false;
	}
	for (const tinygltf::Primitive& Prim : Model->Model.meshes[size_t(MeshIndex)].primitives)
	{
		if (!Prim.targets.empty())
		{
			return true;
		}
	}
	return false;
}

namespace
{
	// Builds everything of a skeletal mesh that needs no engine object (any thread).
	bool BuildSkeletalMesh(const FModel& Model, const TSharedPtr<FJsonObject>& Root, const FglTFRuntimeConfig& Config, int32 MeshIndex, int32 SkinIndex,
		const FglTFRuntimeSkeletalMeshConfig& MeshConfig, FSkeletalMeshBuild& Out, FString& OutError)
	{
		const tinygltf::Model& M = Model.Model;
		if (MeshIndex < 0 || MeshIndex >= int32(M.meshes.size()))
		{
			OutError = FString::Printf(TEXT("no mesh %d in the file"), MeshIndex);
			return false;
		}
		if (SkinIndex >= int32(M.skins.size()))
		{
			OutError = FString::Printf(TEXT("no skin %d in the file"), SkinIndex);
			return false;
		}
		FString BasisError;
		const FBasis Basis = MakeBasis(Config, BasisError);
		if (!BasisError.IsEmpty())
		{
			OutError = BasisError;
			return false;
		}
		const tinygltf::Mesh& Mesh = M.meshes[size_t(MeshIndex)];
		Out.MeshName = ToFString(Mesh.name);

		// Skeleton -------------------------------------------------------------------------------
		TArray<int32> JointToBone;
		auto UniqueName = [&Out, &MeshConfig](FString Name, int32 NodeIndex, int32& OutExisting) -> FName
		{
			OutExisting = INDEX_NONE;
			if (const FString* Mapped = MeshConfig.SkeletonConfig.BonesNameMap.Find(Name))
			{
				Name = *Mapped;
			}
			if (Name.IsEmpty())
			{
				Name = FString::Printf(TEXT("Bone_%d"), NodeIndex);
			}
			auto Taken = [&Out](const FName& N)
			{
				for (int32 b = 0; b < Out.Bones.Num(); ++b)
				{
					if (Out.Bones[b].Name == N)
					{
						return b;
					}
				}
				return int32(INDEX_NONE);
			};
			FName Result(*Name);
			const int32 Existing = Taken(Result);
			if (Existing == INDEX_NONE)
			{
				return Result;
			}
			if (MeshConfig.SkeletonConfig.bSkipAlreadyExistentBoneNames)
			{
				OutExisting = Existing;
				return Result;
			}
			if (MeshConfig.SkeletonConfig.bAppendNodeIndexOnNameCollision && NodeIndex >= 0)
			{
				Result = FName(*FString::Printf(TEXT("%s%d"), *Name, NodeIndex));
			}
			for (int32 Suffix = 1; Taken(Result) != INDEX_NONE; ++Suffix)
			{
				Result = FName(*FString::Printf(TEXT("%s_%d"), *Name, Suffix));
			}
			return Result;
		};

		if (SkinIndex >= 0)
		{
			if (!Model.bHierarchyValid)
			{
				OutError = TEXT("the node hierarchy is broken (a node with two parents or a loop)");
				return false;
			}
			const tinygltf::Skin& Skin = M.skins[size_t(SkinIndex)];
			const int32 NumJoints = int32(Skin.joints.size());
			if (NumJoints == 0 || NumJoints > MaxBones - 1)
			{
				OutError = TEXT("a skin without joints, or with more than accepted");
				return false;
			}
			TArray<int32> JointNodes;
			for (const int Joint : Skin.joints)
			{
				if (Joint < 0 || Joint >= int32(M.nodes.size()))
				{
					OutError = TEXT("a skin names a node the file lacks");
					return false;
				}
				JointNodes.Add(Joint);
			}
			// Inverse bind matrices (identity when absent).
			TArray<FMatrix> InverseBind;
			InverseBind.Init(FMatrix(), NumJoints);
			if (Skin.inverseBindMatrices >= 0)
			{
				TArray<float> Floats;
				if (!ReadFloats(M, Skin.inverseBindMatrices, 16, Floats, OutError) || Floats.Num() < NumJoints * 16)
				{
					if (OutError.IsEmpty())
					{
						OutError = TEXT("the skin has fewer inverse bind matrices than joints");
					}
					return false;
				}
				for (int32 j = 0; j < NumJoints; ++j)
				{
					for (int32 c = 0; c < 4; ++c)
					{
						for (int32 r = 0; r < 4; ++r)
						{
							InverseBind[j].M[c][r] = Floats[j * 16 + c * 4 + r];
						}
					}
				}
			}
			// The nearest joint above each joint (within the skin), and the joints' order: parents first.
			TMap<int32, int32> NodeToJoint;
			for (int32 j = 0; j < NumJoints; ++j)
			{
				if (!NodeToJoint.Contains(JointNodes[j]))
				{
					NodeToJoint.Add(JointNodes[j], j);
				}
			}
			TArray<int32> ParentJoint;
			ParentJoint.Init(INDEX_NONE, NumJoints);
			for (int32 j = 0; j < NumJoints; ++j)
			{
				for (int32 p = Model.Parents[JointNodes[j]]; p != INDEX_NONE; p = Model.Parents[p])
				{
					if (const int32* Found = NodeToJoint.Find(p))
					{
						ParentJoint[j] = *Found;
						break;
					}
				}
			}
			TArray<int32> Roots;
			for (int32 j = 0; j < NumJoints; ++j)
			{
				if (ParentJoint[j] == INDEX_NONE && NodeToJoint[JointNodes[j]] == j)
				{
					Roots.Add(j);
				}
			}
			if (Roots.Num() == 0)
			{
				OutError = TEXT("the skin's joints have no root");
				return false;
			}
			JointToBone.Init(INDEX_NONE, NumJoints);
			TArray<int32> BoneJoint; // joint of each bone (INDEX_NONE: the added root)
			if (Roots.Num() > 1)
			{
				// Several top joints: one added root holds them.
				int32 Existing = INDEX_NONE;
				const FString RootName = MeshConfig.SkeletonConfig.RootBoneName.IsEmpty() ? FString(TEXT("root")) : MeshConfig.SkeletonConfig.RootBoneName;
				Out.Bones.Add(FMeshBoneInfo(UniqueName(RootName, INDEX_NONE, Existing), RootName, INDEX_NONE));
				Out.Poses.Add(FTransform::Identity);
				Out.InverseBind.Add(FMatrix44f());
				BoneJoint.Add(INDEX_NONE);
			}
			// Breadth first from the roots, children in joint order.
			TArray<int32> Queue = Roots;
			for (int32 q = 0; q < Queue.Num(); ++q)
			{
				const int32 j = Queue[q];
				if (JointToBone[j] != INDEX_NONE)
				{
					continue;
				}
				const int32 ParentBone = ParentJoint[j] == INDEX_NONE ? (Roots.Num() > 1 ? 0 : INDEX_NONE) : JointToBone[ParentJoint[j]];
				const tinygltf::Node& Node = M.nodes[size_t(JointNodes[j])];
				int32 Existing = INDEX_NONE;
				const FName Name = UniqueName(ToFString(Node.name), JointNodes[j], Existing);
				if (Existing != INDEX_NONE)
				{
					JointToBone[j] = Existing;
				}
				else
				{
					// Pose relative to the parent bone's joint (through any nodes between them).
					const FMatrix World = NodeWorldMatrix(M, Model.Parents, JointNodes[j]);
					FMatrix Local = World;
					if (ParentJoint[j] != INDEX_NONE)
					{
						Local = World * NodeWorldMatrix(M, Model.Parents, JointNodes[ParentJoint[j]]).Inverse();
					}
					const FTransform Pose = Basis.Transform(Local);
					if (Pose.ContainsNaN())
					{
						OutError = TEXT("a joint's transform is not finite");
						return false;
					}
					JointToBone[j] = Out.Bones.Num();
					Out.Bones.Add(FMeshBoneInfo(Name, ToFString(Node.name), ParentBone));
					Out.Poses.Add(Pose);
					Out.InverseBind.Add(Basis.Matrix(InverseBind[j]));
					BoneJoint.Add(j);
				}
				for (int32 c = 0; c < NumJoints; ++c)
				{
					if (ParentJoint[c] == j)
					{
						Queue.Add(c);
					}
				}
			}
			// Repeated entries of the joint list share the first one's bone.
			for (int32 j = 0; j < NumJoints; ++j)
			{
				if (JointToBone[j] == INDEX_NONE)
				{
					const int32 First = NodeToJoint[JointNodes[j]];
					JointToBone[j] = JointToBone[First];
				}
				if (JointToBone[j] == INDEX_NONE)
				{
					OutError = TEXT("a joint cannot be placed in the skeleton");
					return false;
				}
			}
			if (Roots.Num() > 1)
			{
				// The added root's inverse bind is the identity; its children's poses are world poses.
			}
		}
		else
		{
			const FString RootName = MeshConfig.SkeletonConfig.RootBoneName.IsEmpty() ? FString(TEXT("root")) : MeshConfig.SkeletonConfig.RootBoneName;
			Out.Bones.Add(FMeshBoneInfo(FName(*RootName), RootName, INDEX_NONE));
			Out.Poses.Add(FTransform::Identity);
			Out.InverseBind.Add(FMatrix44f());
		}

		// Geometry ---------------------------------------------------------------------------------
		const int32 MaxInfluences = FMath::Clamp(MeshConfig.MaxBoneInfluences, 1, 8);
		TArray<FPrimitiveData> Prims;
		for (const tinygltf::Primitive& Prim : Mesh.primitives)
		{
			if (Prim.mode != -1 && Prim.mode != TINYGLTF_MODE_TRIANGLES)
			{
				UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: mesh %d: a primitive that is not a triangle list is skipped"), MeshIndex);
				continue;
			}
			FPrimitiveData& Data = Prims.AddDefaulted_GetRef();
			if (!ReadPrimitive(M, Prim, Basis, SkinIndex >= 0, Data, OutError))
			{
				OutError = FString::Printf(TEXT("mesh %d: %s"), MeshIndex, *OutError);
				return false;
			}
		}
		if (Prims.Num() == 0)
		{
			OutError = FString::Printf(TEXT("mesh %d has no triangles"), MeshIndex);
			return false;
		}
		int64 TotalVerts = 0;
		int64 TotalIndices = 0;
		int32 NumUVs = 1;
		bool bColors = false;
		for (const FPrimitiveData& P : Prims)
		{
			TotalVerts += P.Positions.Num();
			TotalIndices += P.Indices.Num();
			NumUVs = FMath::Max(NumUVs, P.NumUVs);
			bColors |= P.Colors.Num() > 0;
		}
		const int64 MaxCount = MaxAccessorCount();
		if (TotalVerts > MaxCount || TotalIndices > 3 * MaxCount)
		{
			OutError = TEXT("the mesh is larger than accepted");
			return false;
		}

		Out.RenderData = MakeUnique<FSkeletalMeshRenderData>();
		FSkeletalMeshLODRenderData* LOD = new FSkeletalMeshLODRenderData();
		Out.RenderData->LODRenderData.Add(LOD);
		FStaticMeshVertexBuffers& Streams = LOD->StaticVertexBuffers;
		Streams.PositionVertexBuffer.Init(uint32(TotalVerts), true);
		Streams.StaticMeshVertexBuffer.Init(uint32(TotalVerts), uint32(NumUVs), true);
		Streams.StaticMeshVertexBuffer.SetUseFullPrecisionUVs(true);
		if (bColors)
		{
			Streams.ColorVertexBuffer.Init(uint32(TotalVerts), true);
		}
		TArray<FSkinWeightInfo> Weights;
		Weights.SetNum(int32(TotalVerts));
		TArray<uint32> Indices;
		Indices.Reserve(int32(TotalIndices));
		TArray<FBoneIndexType> BoneMap;
		for (int32 b = 0; b < Out.Bones.Num(); ++b)
		{
			BoneMap.Add(FBoneIndexType(b));
		}
		TMap<int32, int32> MaterialSlots;
		uint32 BaseVertex = 0;
		for (const FPrimitiveData& P : Prims)
		{
			const int32 NumVerts = P.Positions.Num();
			for (int32 v = 0; v < NumVerts; ++v)
			{
				const uint32 Dst = BaseVertex + uint32(v);
				Streams.PositionVertexBuffer.VertexPosition(Dst) = P.Positions[v];
				const FVector3f Z = P.Normals[v];
				const FVector3f X = FVector3f(P.Tangents[v].X, P.Tangents[v].Y, P.Tangents[v].Z);
				// glTF's bitangent is cross(normal, tangent) * w, carried through the basis.
				const FVector3f Y = FVector3f::CrossProduct(Z, X) * P.Tangents[v].W * (Basis.bMirrors ? -1.f : 1.f);
				Streams.StaticMeshVertexBuffer.SetVertexTangents(Dst, X, Y, Z);
				for (int32 c = 0; c < P.NumUVs; ++c)
				{
					Streams.StaticMeshVertexBuffer.SetVertexUV(Dst, uint32(c), P.UVs[c][v]);
				}
				if (bColors)
				{
					Streams.ColorVertexBuffer.VertexColor(Dst) = P.Colors.Num() ? P.Colors[v] : FColor::White;
				}
				if (SkinIndex >= 0 && P.NumInfluenceSets > 0)
				{
					uint32 J[8] = {};
					float W[8] = {};
					for (int32 s = 0; s < P.NumInfluenceSets; ++s)
					{
						for (int32 k = 0; k < 4; ++k)
						{
							J[s * 4 + k] = P.Joints[(s * NumVerts + v) * 4 + k];
							W[s * 4 + k] = P.Weights[(s * NumVerts + v) * 4 + k];
						}
					}
					if (!QuantizeInfluences(J, W, P.NumInfluenceSets * 4, JointToBone, MaxInfluences, Weights[int32(Dst)], OutError))
					{
						OutError = FString::Printf(TEXT("mesh %d: %s"), MeshIndex, *OutError);
						return false;
					}
				}
				else
				{
					Weights[int32(Dst)].InfluenceBones[0] = 0;
					Weights[int32(Dst)].InfluenceWeights[0] = 65535;
				}
			}
			FSkelMeshRenderSection& Section = LOD->RenderSections.AddDefaulted_GetRef();
			int32 Slot = INDEX_NONE;
			if (const int32* Found = MaterialSlots.Find(P.Material))
			{
				Slot = *Found;
			}
			else
			{
				Slot = Out.MaterialSlots.Num();
				MaterialSlots.Add(P.Material, Slot);
				FString SlotName;
				if (P.Material >= 0 && P.Material < int32(M.materials.size()))
				{
					SlotName = ToFString(M.materials[size_t(P.Material)].name);
				}
				if (SlotName.IsEmpty())
				{
					SlotName = P.Material >= 0 ? FString::Printf(TEXT("Material_%d"), P.Material) : FString(TEXT("DefaultMaterial"));
				}
				Out.MaterialSlots.Add(FName(*SlotName));
			}
			Section.MaterialIndex = uint16(Slot);
			Section.BaseIndex = uint32(Indices.Num());
			Section.NumTriangles = uint32(P.Indices.Num() / 3);
			Section.BaseVertexIndex = BaseVertex;
			Section.NumVertices = uint32(NumVerts);
			Section.MaxBoneInfluences = MaxInfluences;
			Section.BoneMap = BoneMap;
			Section.DuplicatedVerticesBuffer.Init(uint32(NumVerts), TMap<int32, TArray<int32>>());
			for (const uint32 Index : P.Indices)
			{
				Indices.Add(BaseVertex + Index);
			}
			BaseVertex += uint32(NumVerts);
		}
		LOD->MultiSizeIndexContainer.RebuildIndexBuffer(TotalVerts > 65535 ? 4 : 2, Indices);
		LOD->SkinWeightVertexBuffer.SetMaxBoneInfluences(uint32(MaxInfluences));
		LOD->SkinWeightVertexBuffer.SetUse16BitBoneIndex(true);
		LOD->SkinWeightVertexBuffer.SetNeedsCPUAccess(true);
		LOD->SkinWeightVertexBuffer = Weights;
		for (int32 b = 0; b < Out.Bones.Num(); ++b)
		{
			LOD->RequiredBones.Add(FBoneIndexType(b));
			LOD->ActiveBoneIndices.Add(FBoneIndexType(b));
		}

		// Morph targets ----------------------------------------------------------------------------
		int32 NumTargets = 0;
		for (const FPrimitiveData& P : Prims)
		{
			NumTargets = FMath::Max(NumTargets, P.MorphPositions.Num());
		}
		TArray<FString> TargetNames;
		if (TSharedPtr<FJsonObject> MeshObject = Root.IsValid() ? [&]() -> TSharedPtr<FJsonObject>
			{
				const TArray<TSharedPtr<FJsonValue>>* Meshes = nullptr;
				if (!Root->TryGetArrayField(TEXT("meshes"), Meshes) || !Meshes->IsValidIndex(MeshIndex) || !(*Meshes)[MeshIndex].IsValid())
				{
					return nullptr;
				}
				const TSharedPtr<FJsonObject>* Object = nullptr;
				return (*Meshes)[MeshIndex]->TryGetObject(Object) && Object ? *Object : nullptr;
			}() : nullptr)
		{
			const TSharedPtr<FJsonObject>* Extras = nullptr;
			if (MeshObject->TryGetObjectField(TEXT("extras"), Extras) && Extras)
			{
				(*Extras)->TryGetStringArrayField(TEXT("targetNames"), TargetNames);
			}
		}
		for (int32 t = 0; t < NumTargets; ++t)
		{
			FSkeletalMeshBuild::FMorph& Morph = Out.Morphs.AddDefaulted_GetRef();
			Morph.Name = FName(TargetNames.IsValidIndex(t) && !TargetNames[t].IsEmpty() ? *TargetNames[t] : *FString::Printf(TEXT("MorphTarget_%d"), t));
			uint32 Base = 0;
			for (const FPrimitiveData& P : Prims)
			{
				const TArray<FVector3f>* Positions = P.MorphPositions.IsValidIndex(t) ? &P.MorphPositions[t] : nullptr;
				const TArray<FVector3f>* Normals = P.MorphNormals.IsValidIndex(t) ? &P.MorphNormals[t] : nullptr;
				for (int32 v = 0; v < P.Positions.Num(); ++v)
				{
					FMorphTargetDelta Delta;
					Delta.PositionDelta = Positions && Positions->Num() ? (*Positions)[v] : FVector3f::ZeroVector;
					Delta.TangentZDelta = Normals && Normals->Num() ? (*Normals)[v] : FVector3f::ZeroVector;
					Delta.SourceIdx = Base + uint32(v);
					if (!Delta.PositionDelta.IsNearlyZero(1e-6f) || !Delta.TangentZDelta.IsNearlyZero(1e-6f))
					{
						Morph.Deltas.Add(Delta);
					}
				}
				Base += uint32(P.Positions.Num());
			}
		}

		// Reference-pose bounds: the vertices skinned by the bind matrices at the reference pose.
		TArray<FTransform> ComponentPose;
		ComponentPose.SetNum(Out.Bones.Num());
		for (int32 b = 0; b < Out.Bones.Num(); ++b)
		{
			ComponentPose[b] = Out.Bones[b].ParentIndex == INDEX_NONE ? Out.Poses[b] : Out.Poses[b] * ComponentPose[Out.Bones[b].ParentIndex];
		}
		for (int32 v = 0; v < int32(TotalVerts); ++v)
		{
			const FVector3f P = Streams.PositionVertexBuffer.VertexPosition(uint32(v));
			FVector Skinned = FVector::ZeroVector;
			for (int32 k = 0; k < MaxInfluences; ++k)
			{
				const uint16 W = Weights[v].InfluenceWeights[k];
				if (W)
				{
					const int32 Bone = Weights[v].InfluenceBones[k];
					const FMatrix RefToLocal = FMatrix(Out.InverseBind[Bone]) * ComponentPose[Bone].ToMatrixWithScale();
					Skinned += FVector(RefToLocal.TransformPosition(FVector(P))) * (double(W) / 65535.0);
				}
			}
			Out.Bounds += Skinned;
		}
		return true;
	}
}

USkeletalMesh* FglTFRuntimeParser::FinishSkeletalMesh(FSkeletalMeshBuild& Build, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig)
{
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>(GetTransientPackage());
	{
		FReferenceSkeletonModifier Modifier(Mesh->GetRefSkeleton(), nullptr);
		for (int32 b = 0; b < Build.Bones.Num(); ++b)
		{
			if (!Modifier.Add(Build.Bones[b], Build.Poses[b]))
			{
				SetError(FString::Printf(TEXT("bone %s cannot be added to the skeleton"), *Build.Bones[b].Name.ToString()));
				Mesh->MarkAsGarbage();
				return nullptr;
			}
		}
	}
	Mesh->SetResourceForRendering(MoveTemp(Build.RenderData));
	FString Problem;
	if (!Mesh->ValidateRenderData(&Problem))
	{
		SetError(FString::Printf(TEXT("the built mesh is not consistent: %s"), *Problem));
		Mesh->MarkAsGarbage();
		return nullptr;
	}
	Mesh->GetRefBasesInvMatrix() = Build.InverseBind;
	TArray<FSkeletalMaterial> Materials;
	for (const FName& Slot : Build.MaterialSlots)
	{
		Materials.Add(FSkeletalMaterial(nullptr, Slot));
	}
	Mesh->SetMaterials(Materials);
	FSkeletalMeshLODInfo& Info = Mesh->AddLODInfo();
	Info.bAllowCPUAccess = true;
	for (int32 s = 0; s < Build.MaterialSlots.Num(); ++s)
	{
		Info.LODMaterialMap.Add(INDEX_NONE);
	}
	for (FSkeletalMeshBuild::FMorph& Morph : Build.Morphs)
	{
		UMorphTarget* Target = NewObject<UMorphTarget>(Mesh, Morph.Name);
		FMorphTargetLODModel& Model0 = Target->GetMorphLODModels().AddDefaulted_GetRef();
		Model0.NumVertices = Morph.Deltas.Num();
		Model0.NumBaseMeshVerts = int32(Mesh->GetResourceForRendering()->LODRenderData[0].GetNumVertices());
		Model0.Vertices = MoveTemp(Morph.Deltas);
		Model0.SectionIndices.Add(0);
		Mesh->RegisterMorphTarget(Target, false);
	}
	USkeleton* Skeleton = SkeletalMeshConfig.Skeleton;
	if (Skeleton == nullptr || !Skeleton->MergeAllBonesToBoneTree(Mesh))
	{
		Skeleton = NewObject<USkeleton>(Mesh);
		Skeleton->MergeAllBonesToBoneTree(Mesh);
	}
	Mesh->SetSkeleton(Skeleton);
	Mesh->GetRefSkeleton().RebuildRefSkeleton(Skeleton, true);
	Mesh->SetImportedBounds(FBoxSphereBounds(Build.Bounds));
	Mesh->SetEnablePerPolyCollision(true);
	Mesh->PostLoad();
	return Mesh;
}

USkeletalMesh* FglTFRuntimeParser::LoadSkeletalMesh(int32 MeshIndex, int32 SkinIndex, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig)
{
	FSkeletalMeshBuild Build;
	FString Error;
	if (!BuildSkeletalMesh(*Model, Root, Config, MeshIndex, SkinIndex, SkeletalMeshConfig, Build, Error))
	{
		SetError(Error);
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: skeletal mesh %d (skin %d): %s"), MeshIndex, SkinIndex, *Error);
		return nullptr;
	}
	USkeletalMesh* Mesh = FinishSkeletalMesh(Build, SkeletalMeshConfig);
	if (Mesh == nullptr)
	{
		UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: skeletal mesh %d (skin %d): %s"), MeshIndex, SkinIndex, *GetLastError());
	}
	return Mesh;
}

void FglTFRuntimeParser::LoadSkeletalMeshAsync(int32 MeshIndex, int32 SkinIndex, FglTFRuntimeSkeletalMeshAsync AsyncCallback, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig)
{
	TSharedRef<FglTFRuntimeParser> Self = AsShared();
	// The skeleton the config names is an engine object: only the game thread touches it.
	Async(EAsyncExecution::ThreadPool, [Self, MeshIndex, SkinIndex, AsyncCallback, SkeletalMeshConfig]()
	{
		TSharedPtr<FSkeletalMeshBuild> Build = MakeShared<FSkeletalMeshBuild>();
		FString Error;
		const bool bBuilt = BuildSkeletalMesh(*Self->Model, Self->Root, Self->Config, MeshIndex, SkinIndex, SkeletalMeshConfig, *Build, Error);
		AsyncTask(ENamedThreads::GameThread, [Self, Build, bBuilt, Error, MeshIndex, SkinIndex, AsyncCallback, SkeletalMeshConfig]()
		{
			USkeletalMesh* Mesh = nullptr;
			if (bBuilt)
			{
				Mesh = Self->FinishSkeletalMesh(*Build, SkeletalMeshConfig);
			}
			else
			{
				Self->SetError(Error);
			}
			if (Mesh == nullptr)
			{
				UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: skeletal mesh %d (skin %d): %s"), MeshIndex, SkinIndex, *Self->GetLastError());
			}
			AsyncCallback.ExecuteIfBound(Mesh);
		});
	});
}

UStaticMesh* FglTFRuntimeParser::LoadStaticMesh(int32 MeshIndex)
{
	if (MeshIndex < 0 || MeshIndex >= GetNumMeshes())
	{
		SetError(FString::Printf(TEXT("no mesh %d in the file"), MeshIndex));
		return nullptr;
	}
	FString Error;
	const FBasis Basis = MakeBasis(Config, Error);
	TArray<FVector3f> Positions;
	TArray<FVector3f> Normals;
	TArray<FVector2f> UVs;
	TArray<uint32> Indices;
	TArray<FStaticMeshSection> Sections;
	TMap<int32, int32> Slots;
	TArray<FName> SlotNames;
	for (const tinygltf::Primitive& Prim : Model->Model.meshes[size_t(MeshIndex)].primitives)
	{
		if (Prim.mode != -1 && Prim.mode != TINYGLTF_MODE_TRIANGLES)
		{
			continue;
		}
		FPrimitiveData Data;
		if (!ReadPrimitive(Model->Model, Prim, Basis, false, Data, Error))
		{
			SetError(FString::Printf(TEXT("mesh %d: %s"), MeshIndex, *Error));
			UE_LOG(LogglTFRuntime, Warning, TEXT("glTF: static mesh %d: %s"), MeshIndex, *Error);
			return nullptr;
		}
		const uint32 Base = uint32(Positions.Num());
		FStaticMeshSection& Section = Sections.AddDefaulted_GetRef();
		if (const int32* Found = Slots.Find(Data.Material))
		{
			Section.MaterialIndex = *Found;
		}
		else
		{
			Section.MaterialIndex = SlotNames.Num();
			Slots.Add(Data.Material, SlotNames.Num());
			const FString Name = Data.Material >= 0 && Data.Material < int32(Model->Model.materials.size()) ? ToFString(Model->Model.materials[size_t(Data.Material)].name) : FString();
			SlotNames.Add(FName(Name.IsEmpty() ? *FString::Printf(TEXT("Material_%d"), SlotNames.Num()) : *Name));
		}
		Section.FirstIndex = uint32(Indices.Num());
		Section.NumTriangles = uint32(Data.Indices.Num() / 3);
		Positions.Append(Data.Positions);
		Normals.Append(Data.Normals);
		if (Data.NumUVs > 0)
		{
			UVs.Append(Data.UVs[0]);
		}
		else
		{
			UVs.AddZeroed(Data.Positions.Num());
		}
		for (const uint32 Index : Data.Indices)
		{
			Indices.Add(Base + Index);
		}
	}
	if (Sections.Num() == 0)
	{
		SetError(FString::Printf(TEXT("mesh %d has no triangles"), MeshIndex));
		return nullptr;
	}
	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	for (const FName& Slot : SlotNames)
	{
		Mesh->AddMaterial(nullptr, Slot);
	}
	if (!Mesh->BuildFromArrays(Positions, Indices, Sections, Normals, UVs))
	{
		SetError(TEXT("the mesh data was refused"));
		Mesh->MarkAsGarbage();
		return nullptr;
	}
	return Mesh;
}
