// Builds the sample scene package: public glTF models are turned into scene nodes in a headless
// world, with a floor, a sun, a lamp and a camera, and the scene is saved through the viewer's own
// document writer, then packed with its metadata into a .vrpackage.
//
// Usage: VornicSampleScene <output.vrpackage> <model.gltf|.glb>...
#include "CoreMinimal.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicGameInstance.h"
#include "System/VornicSceneSummary.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "Tests/EngineTestFixture.h"
#include "VornicZipInside.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
	// The package's identity: fixed, so that a rebuilt package is the same package.
	const char* const PackageGuid = "5A3F0C2E-7B14-4D6A-9E21-3C8B5D7F1A04";
	const char* const SceneName = "SampleScene";
	// Each model is scaled so that its largest side has this length (centimetres) and placed on the floor.
	constexpr double ModelSize = 180.0;
	constexpr double ModelSpacing = 260.0;

	FString F(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }

	// glTF is right-handed with Y up in metres; the engine is left-handed with Z up. Swapping Y and Z
	// changes the handedness, so triangles are wound the other way round.
	FVector3d ToEngine(double X, double Y, double Z) { return FVector3d(X, Z, Y); }

	struct FMat4
	{
		double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major, as glTF stores it

		FMat4 operator*(const FMat4& B) const
		{
			FMat4 R;
			for (int C = 0; C < 4; ++C)
			{
				for (int Row = 0; Row < 4; ++Row)
				{
					double S = 0;
					for (int K = 0; K < 4; ++K)
					{
						S += M[K * 4 + Row] * B.M[C * 4 + K];
					}
					R.M[C * 4 + Row] = S;
				}
			}
			return R;
		}
		void Point(const float* P, double Out[3]) const
		{
			for (int Row = 0; Row < 3; ++Row)
			{
				Out[Row] = M[Row] * P[0] + M[4 + Row] * P[1] + M[8 + Row] * P[2] + M[12 + Row];
			}
		}
		// Normals go through the inverse transpose; for the rigid and uniformly scaled transforms of
		// these models the upper 3x3 itself gives the same direction once normalised.
		void Direction(const float* P, double Out[3]) const
		{
			for (int Row = 0; Row < 3; ++Row)
			{
				Out[Row] = M[Row] * P[0] + M[4 + Row] * P[1] + M[8 + Row] * P[2];
			}
		}
	};

	FMat4 LocalMatrix(const tinygltf::Node& Node)
	{
		FMat4 R;
		if (Node.matrix.size() == 16)
		{
			std::copy(Node.matrix.begin(), Node.matrix.end(), R.M);
			return R;
		}
		FMat4 T, Q, S;
		if (Node.translation.size() == 3)
		{
			T.M[12] = Node.translation[0];
			T.M[13] = Node.translation[1];
			T.M[14] = Node.translation[2];
		}
		if (Node.rotation.size() == 4)
		{
			const double X = Node.rotation[0], Y = Node.rotation[1], Z = Node.rotation[2], W = Node.rotation[3];
			const double Rot[16] = {1 - 2 * (Y * Y + Z * Z), 2 * (X * Y + Z * W), 2 * (X * Z - Y * W), 0,
				2 * (X * Y - Z * W), 1 - 2 * (X * X + Z * Z), 2 * (Y * Z + X * W), 0,
				2 * (X * Z + Y * W), 2 * (Y * Z - X * W), 1 - 2 * (X * X + Y * Y), 0, 0, 0, 0, 1};
			std::copy(Rot, Rot + 16, Q.M);
		}
		if (Node.scale.size() == 3)
		{
			S.M[0] = Node.scale[0];
			S.M[5] = Node.scale[1];
			S.M[10] = Node.scale[2];
		}
		return T * Q * S;
	}

	// One accessor's elements as floats (or indices), bounds-checked against its buffer.
	bool ReadAccessor(const tinygltf::Model& Model, int Index, int Components, std::vector<float>& Out)
	{
		if (Index < 0 || size_t(Index) >= Model.accessors.size())
		{
			return false;
		}
		const tinygltf::Accessor& A = Model.accessors[size_t(Index)];
		if (A.bufferView < 0 || size_t(A.bufferView) >= Model.bufferViews.size()
			|| tinygltf::GetNumComponentsInType(uint32_t(A.type)) != Components)
		{
			return false;
		}
		const tinygltf::BufferView& View = Model.bufferViews[size_t(A.bufferView)];
		if (View.buffer < 0 || size_t(View.buffer) >= Model.buffers.size())
		{
			return false;
		}
		const std::vector<unsigned char>& Data = Model.buffers[size_t(View.buffer)].data;
		const int ComponentSize = tinygltf::GetComponentSizeInBytes(uint32_t(A.componentType));
		if (ComponentSize <= 0)
		{
			return false;
		}
		// Every element takes at least one byte: a count beyond the buffer is refused before any
		// arithmetic on it.
		if (A.count > Data.size() || View.byteOffset > Data.size() || A.byteOffset > Data.size())
		{
			return false;
		}
		const size_t Element = size_t(ComponentSize) * size_t(Components);
		const size_t Stride = View.byteStride ? View.byteStride : Element;
		const size_t Start = View.byteOffset + A.byteOffset;
		if (A.count == 0 || Start + Stride * (A.count - 1) + Element > Data.size() || Start + Stride * (A.count - 1) + Element > View.byteOffset + View.byteLength)
		{
			return false;
		}
		Out.resize(A.count * size_t(Components));
		for (size_t I = 0; I < A.count; ++I)
		{
			const unsigned char* P = Data.data() + Start + Stride * I;
			for (int C = 0; C < Components; ++C)
			{
				const unsigned char* V = P + size_t(C) * size_t(ComponentSize);
				float Value = 0;
				switch (A.componentType)
				{
				case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&Value, V, 4); break;
				case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: Value = float(*V); break;
				case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t S; std::memcpy(&S, V, 2); Value = float(S); break; }
				case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t U; std::memcpy(&U, V, 4); Value = float(U); break; }
				default: return false;
				}
				Out[I * size_t(Components) + size_t(C)] = Value;
			}
		}
		return true;
	}

	int8 Pack(double V) { return int8(std::lround(std::clamp(V, -1.0, 1.0) * 127.0)); }

	// One mesh part in engine space, before it is scaled and placed.
	struct FPart
	{
		std::string Name;
		int Material = -1;
		std::vector<FVector3d> Positions;
		std::vector<FVector3d> Normals;
		std::vector<FVector2f> UVs;
		std::vector<uint32> Indices;
	};

	void CollectParts(const tinygltf::Model& Model, int NodeIndex, const FMat4& Parent, std::vector<FPart>& Parts, int Depth)
	{
		if (NodeIndex < 0 || size_t(NodeIndex) >= Model.nodes.size() || Depth > 64)
		{
			return;
		}
		const tinygltf::Node& Node = Model.nodes[size_t(NodeIndex)];
		const FMat4 World = Parent * LocalMatrix(Node);
		if (Node.mesh >= 0 && size_t(Node.mesh) < Model.meshes.size())
		{
			const tinygltf::Mesh& Mesh = Model.meshes[size_t(Node.mesh)];
			int PrimitiveIndex = 0;
			for (const tinygltf::Primitive& Primitive : Mesh.primitives)
			{
				const int This = PrimitiveIndex++;
				if (Primitive.mode != TINYGLTF_MODE_TRIANGLES && Primitive.mode != -1)
				{
					continue;
				}
				std::vector<float> Positions, Normals, UVs, Indices;
				const auto Position = Primitive.attributes.find("POSITION");
				if (Position == Primitive.attributes.end() || !ReadAccessor(Model, Position->second, 3, Positions))
				{
					continue;
				}
				const size_t Count = Positions.size() / 3;
				const auto Normal = Primitive.attributes.find("NORMAL");
				if (Normal == Primitive.attributes.end() || !ReadAccessor(Model, Normal->second, 3, Normals) || Normals.size() != Positions.size())
				{
					Normals.clear();
				}
				const auto UV = Primitive.attributes.find("TEXCOORD_0");
				if (UV == Primitive.attributes.end() || !ReadAccessor(Model, UV->second, 2, UVs) || UVs.size() != Count * 2)
				{
					UVs.clear();
				}
				if (Primitive.indices >= 0)
				{
					if (!ReadAccessor(Model, Primitive.indices, 1, Indices))
					{
						continue;
					}
				}
				else
				{
					for (size_t I = 0; I < Count; ++I)
					{
						Indices.push_back(float(I));
					}
				}
				FPart Part;
				Part.Name = (Node.name.empty() ? (Mesh.name.empty() ? "Part" : Mesh.name) : Node.name);
				if (Mesh.primitives.size() > 1)
				{
					Part.Name += "_" + std::to_string(This);
				}
				Part.Material = Primitive.material;
				for (size_t V = 0; V < Count; ++V)
				{
					double P[3];
					World.Point(&Positions[V * 3], P);
					Part.Positions.push_back(ToEngine(P[0], P[1], P[2]));
					double N[3] = {0, 1, 0};
					if (!Normals.empty())
					{
						World.Direction(&Normals[V * 3], N);
					}
					FVector3d EN = ToEngine(N[0], N[1], N[2]);
					EN.Normalize();
					Part.Normals.push_back(EN);
					Part.UVs.push_back(UVs.empty() ? FVector2f(0, 0) : FVector2f(UVs[V * 2], UVs[V * 2 + 1]));
				}
				for (size_t I = 0; I + 2 < Indices.size(); I += 3)
				{
					const uint32 A = uint32(Indices[I]), B = uint32(Indices[I + 1]), C = uint32(Indices[I + 2]);
					if (A >= Count || B >= Count || C >= Count)
					{
						continue;
					}
					// The other winding (see ToEngine).
					Part.Indices.insert(Part.Indices.end(), {A, C, B});
				}
				if (!Part.Indices.empty())
				{
					Parts.push_back(std::move(Part));
				}
			}
		}
		for (int Child : Node.children)
		{
			CollectParts(Model, Child, World, Parts, Depth + 1);
		}
	}

	TSharedPtr<FVornicGeometry> MakeGeometry(const FPart& Part, double Scale, const FVector3d& Offset)
	{
		auto Geometry = MakeShared<FVornicGeometry>();
		const uint32 Count = uint32(Part.Positions.size());
		Geometry->PositionTable = MakeShared<FVornicPositionTable>();
		Geometry->TangentsTable = MakeShared<FVornicTangentsTable>();
		Geometry->UVsTable = MakeShared<FVornicUVsTable>();
		Geometry->IndexTable = MakeShared<FVornicIndexTable>();
		Geometry->PositionTable->Init(Count);
		Geometry->TangentsTable->Init(Count);
		Geometry->UVsTable->Init(Count, 1);
		for (uint32 V = 0; V < Count; ++V)
		{
			const FVector3d P = Part.Positions[V] * Scale + Offset;
			(*Geometry->PositionTable)[V] = FVector3f(float(P.X), float(P.Y), float(P.Z));
			const FVector3d& N = Part.Normals[V];
			// Any direction across the normal serves as the tangent.
			FVector3d T = FMath::Abs(N.Z) < 0.9 ? FVector3d::CrossProduct(FVector3d(0, 0, 1), N) : FVector3d::CrossProduct(FVector3d(1, 0, 0), N);
			T.Normalize();
			Geometry->TangentsTable->SetTangent(V, FVornicPackedNormal{Pack(N.X), Pack(N.Y), Pack(N.Z), 127},
				FVornicPackedNormal{Pack(T.X), Pack(T.Y), Pack(T.Z), 127});
			Geometry->UVsTable->SetUV(0, V, Part.UVs[V]);
		}
		Geometry->IndexTable->Init(uint32(Part.Indices.size()));
		for (size_t I = 0; I < Part.Indices.size(); ++I)
		{
			(*Geometry->IndexTable)[uint32(I)] = Part.Indices[I];
		}
		const int32 Package = UVornicData::MainPackageID;
		Geometry->PositionTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->TangentsTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->UVsTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->IndexTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->UVsTable->GetChannelInfo(0) = {TEXT("Diffuse"), FVornicGUID::Generate(Package)};
		return Geometry;
	}

	class FSampleBuilder
	{
	public:
		FSampleBuilder()
		{
			FTestWorld::FOptions Options;
			Options.bBeginPlay = false;
			Options.GameInstanceClass = UVornicGameInstance::StaticClass();
			Test = std::make_unique<FTestWorld>(Options);
			UWorld* World = Test->GetWorld();
			if (UVornicGameInstance* GI = Cast<UVornicGameInstance>(Test->GetGameInstance()))
			{
				GI->RunData = MakeShared<FLaunchData>(FString());
			}
			GameMode = World->SpawnActor<AVornicViewerGameMode>();
			World->SetAuthGameMode(GameMode);
			FString Error;
			GameMode->InitGame(TEXT("BasicLevel"), TEXT(""), Error);
			GameState = World->GetGameState<AVornicViewerGameState>();
			World->BeginPlay();
			Data = GameState ? GameState->GetVornicData() : nullptr;
			if (Data)
			{
				Root = AVornicDocumentNode::SpawnMainDocumentNode(World, F(SceneName));
				if (UVornicPackage* Package = Data->AddPackage(UVornicData::MainPackageID))
				{
					Package->SetDocumentNode(Root);
				}
				else if (UVornicPackage* Existing = Data->GetPackage(UVornicData::MainPackageID))
				{
					Existing->SetDocumentNode(Root);
				}
				GameState->GetSceneManager()->SetTheScene(Root);
			}
		}

		bool IsReady() const { return GameState && Data && Root; }

		template <typename T = AVornicTransformNode>
		T* Node(const FString& Name, AVornicTransformNode* Parent, const FTransform& Transform = FTransform::Identity)
		{
			T* Spawned = Test->GetWorld()->SpawnActor<T>();
			Spawned->SetNodeName(Name);
			Spawned->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetParentNode(Parent ? Parent : Root, TEXT("KeepRelative"));
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetVornicTransform(Record);
			Record->SetTransform(Transform, true, false, false);
			Data->SceneNodes.Add(Spawned);
			return Spawned;
		}

		AVornicMaterial* Material(const FString& Name, const FLinearColor& Color, UTexture2D* Diffuse)
		{
			AVornicMaterial* Made = Test->GetWorld()->SpawnActor<AVornicMaterial>();
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->SetMaterialName(Name);
			UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Data->GetUnrealMaterial(TEXT("Default")), GameState);
			Basic->SetVectorParameterValue(TEXT("Color"), Color);
			Basic->SetScalarParameterValue(TEXT("Alpha"), 1.0f);
			if (Diffuse)
			{
				Basic->SetTextureParameterValue(TEXT("DiffuseTexture"), Diffuse);
			}
			Made->SetBasicMaterial(Basic, false);
			return Made;
		}

		// A model's parts under one group, scaled to ModelSize and standing on the floor at X.
		bool AddModel(const fs::path& File, double X)
		{
			tinygltf::TinyGLTF Loader;
			tinygltf::Model Model;
			std::string Error, Warning;
			const bool bBinary = File.extension() == ".glb";
			const bool bLoaded = bBinary ? Loader.LoadBinaryFromFile(&Model, &Error, &Warning, File.string())
										 : Loader.LoadASCIIFromFile(&Model, &Error, &Warning, File.string());
			if (!bLoaded)
			{
				std::fprintf(stderr, "%s: %s\n", File.string().c_str(), Error.c_str());
				return false;
			}
			std::vector<FPart> Parts;
			const int SceneIndex = Model.defaultScene >= 0 ? Model.defaultScene : 0;
			if (size_t(SceneIndex) < Model.scenes.size())
			{
				for (int Top : Model.scenes[size_t(SceneIndex)].nodes)
				{
					CollectParts(Model, Top, FMat4(), Parts, 0);
				}
			}
			if (Parts.empty())
			{
				std::fprintf(stderr, "%s: no triangles\n", File.string().c_str());
				return false;
			}
			FVector3d Min(1e300), Max(-1e300);
			for (const FPart& Part : Parts)
			{
				for (const FVector3d& P : Part.Positions)
				{
					Min = FVector3d(std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z));
					Max = FVector3d(std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z));
				}
			}
			const FVector3d Size = Max - Min;
			const double Largest = std::max({Size.X, Size.Y, Size.Z, 1e-9});
			const double Scale = ModelSize / Largest;
			// The centre of the base goes to the group's origin.
			const FVector3d Offset(-(Min.X + Max.X) * 0.5 * Scale, -(Min.Y + Max.Y) * 0.5 * Scale, -Min.Z * Scale);

			// The models stand in a row across the camera's view, which looks along +X.
			AVornicTransformNode* Group = Node(F(File.stem().string()), Root, FTransform(FRotator(0, -90, 0).Quaternion(), FVector(0, -X, 0), FVector::OneVector));
			std::vector<AVornicMaterial*> Materials(Model.materials.size(), nullptr);
			for (const FPart& Part : Parts)
			{
				AVornicMaterial* Used = nullptr;
				if (Part.Material >= 0 && size_t(Part.Material) < Model.materials.size())
				{
					AVornicMaterial*& Slot = Materials[size_t(Part.Material)];
					if (!Slot)
					{
						Slot = ModelMaterial(Model, Model.materials[size_t(Part.Material)], File.parent_path());
					}
					Used = Slot;
				}
				if (!Used)
				{
					Used = Plain();
				}
				AVornic3DObjectNode* Mesh = Node<AVornic3DObjectNode>(F(Part.Name), Group);
				Mesh->SetGeometryWithoutUpdate(0, MakeGeometry(Part, Scale, Offset));
				Mesh->SetMaterial(Used);
			}
			return true;
		}

		void AddFloorLightsAndCamera(double Width)
		{
			// A floor of two triangles, facing up.
			FPart Floor;
			Floor.Name = "Floor";
			const double H = Width * 0.5;
			for (const FVector3d& P : {FVector3d(-H, -H, 0), FVector3d(H, -H, 0), FVector3d(H, H, 0), FVector3d(-H, H, 0)})
			{
				Floor.Positions.push_back(P);
				Floor.Normals.push_back(FVector3d(0, 0, 1));
				Floor.UVs.push_back(FVector2f(float((P.X + H) / Width), float((P.Y + H) / Width)));
			}
			// Wound as the renderer and the reader take a front face: (B - A) ^ (C - A) points up.
			Floor.Indices = {0, 1, 2, 0, 2, 3};
			AVornic3DObjectNode* Mesh = Node<AVornic3DObjectNode>(TEXT("Floor"), Root);
			Mesh->SetGeometryWithoutUpdate(0, MakeGeometry(Floor, 1.0, FVector3d::ZeroVector));
			Mesh->SetMaterial(Material(TEXT("FloorGrey"), FLinearColor(0.45f, 0.45f, 0.42f), nullptr));

			// The sun shines 50 degrees down, towards yaw -60 (from behind the camera's left).
			AddLight<UDirectionalLightComponent>(TEXT("Sun"), FTransform(AimLight(FRotator(-50, -60, 0)), FVector(0, 0, 600), FVector::OneVector), 2.0f);
			AddLight<UPointLightComponent>(TEXT("Lamp"), FTransform(FQuat::Identity, FVector(-250, 0, 300), FVector::OneVector), 500.0f);

			AVornicVRCamera* Camera = Node<AVornicVRCamera>(TEXT("Camera"), Root,
				FTransform(CameraRotation.Quaternion(), CameraLocation, FVector::OneVector));
			Camera->SetCameraFOV(70.0f);
		}

		// The writer writes only into the viewer's own folders: the scene is saved into the package
		// save folder, then moved with its resource folder into Staging.
		bool Save(const fs::path& Staging)
		{
			const fs::path Saved = fs::path(TCHAR_TO_UTF8(*FVornicVRPackageManager::GetVRPackagesSaveDir())) / SceneName;
			std::error_code Ignored;
			fs::remove_all(Saved, Ignored);
			fs::create_directories(Saved);
			const fs::path Document = Saved / (std::string(SceneName) + ".vrsim");
			FSavingUser User(Test->GetWorld(), CameraLocation, CameraRotation);
			const VornicProtobufWriter Writer(F(Document.string()), Test->GetWorld(), GameState);
			User.Leave();
			if (!Writer.WasWritten())
			{
				return false;
			}
			std::error_code Error;
			fs::copy(Saved, Staging, fs::copy_options::recursive | fs::copy_options::overwrite_existing, Error);
			return !Error;
		}

		// What the scene holds, in the summary's own lines (without the scene's name and load time).
		std::string CountLines() const
		{
			const TArray<FString> Lines = FVornicSceneSummary::Format(FString(), FVornicSceneSummary::Count(Test->GetWorld()), 0.0);
			std::string Text;
			for (int32 I = 1; I + 1 < Lines.Num(); ++I)
			{
				Text += std::string(TCHAR_TO_UTF8(*Lines[I])) + "\n";
			}
			return Text;
		}

		~FSampleBuilder() { Test.reset(); }

	private:
		AVornicMaterial* Plain()
		{
			if (!PlainMaterial)
			{
				PlainMaterial = Material(TEXT("Plain"), FLinearColor(0.7f, 0.7f, 0.7f), nullptr);
			}
			return PlainMaterial;
		}

		AVornicMaterial* ModelMaterial(const tinygltf::Model& Model, const tinygltf::Material& Source, const fs::path& Folder)
		{
			const std::vector<double>& Factor = Source.pbrMetallicRoughness.baseColorFactor;
			const FLinearColor Color = Factor.size() == 4 ? FLinearColor(float(Factor[0]), float(Factor[1]), float(Factor[2]), float(Factor[3]))
														  : FLinearColor::White;
			UTexture2D* Diffuse = nullptr;
			const int TextureIndex = Source.pbrMetallicRoughness.baseColorTexture.index;
			if (TextureIndex >= 0 && size_t(TextureIndex) < Model.textures.size())
			{
				const int Image = Model.textures[size_t(TextureIndex)].source;
				// Only image files beside the model: the writer copies them into the package.
				if (Image >= 0 && size_t(Image) < Model.images.size() && !Model.images[size_t(Image)].uri.empty()
					&& Model.images[size_t(Image)].uri.find('/') == std::string::npos && Model.images[size_t(Image)].uri.find(':') == std::string::npos)
				{
					Diffuse = Data->LoadTextureFromFile(F((Folder / Model.images[size_t(Image)].uri).string()), false, true, false);
				}
			}
			return Material(F(Source.name.empty() ? "Material" : Source.name), Color, Diffuse);
		}

		// Documents carry no rotation of a light within its node: the reader turns directional, spot
		// and point lights to shine down their node's -Z. The sample's lights are made the same way,
		// so that they read back as they were built, and their nodes are turned to aim them.
		static FRotator DocumentLightRotation() { return FRotator(-90, 0, 0); }
		// The node rotation that makes such a light shine along Aim.
		static FQuat AimLight(const FRotator& Aim) { return Aim.Quaternion() * DocumentLightRotation().Quaternion().Inverse(); }

		template <typename TComponent>
		void AddLight(const TCHAR* Name, const FTransform& Transform, float Intensity)
		{
			AVornicLightSourceNode* Light = Node<AVornicLightSourceNode>(Name, Root, Transform);
			TComponent* Template = NewObject<TComponent>(Light);
			Template->SetIntensity(Intensity);
			Template->SetLightColor(FLinearColor(1.0f, 0.96f, 0.9f));
			Template->SetRelativeRotation(DocumentLightRotation());
			auto Shared = MakeShared<FVornicLight>();
			Shared->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Shared->SetLight(Template);
			Light->SetLight(Shared);
		}

		// A document starts where the user who saved it stood, looking the way they looked: the
		// sample is saved by a user standing at its camera, so a run of the scene starts with the
		// camera's view (levelled, as start views are).
		struct FSavingUser
		{
			FSavingUser(UWorld* World, const FVector& Eye, const FRotator& Looking)
			{
				Controller = World->SpawnActor<AVornicController>();
				Body = World->SpawnActor<AVornicDesktopCharacter>(Eye, FRotator(0, Looking.Yaw, 0));
				if (!Controller || !Body)
				{
					return;
				}
				FVector View;
				FRotator Rotation;
				Body->GetView(View, Rotation);
				Body->SetActorLocation(Body->GetActorLocation() + (Eye - View));
				Controller->SetPawn(Body);
			}
			void Leave()
			{
				if (Controller)
				{
					Controller->SetPawn(nullptr);
					Controller->Destroy();
				}
				if (Body)
				{
					Body->Destroy();
				}
				Controller = nullptr;
				Body = nullptr;
			}
			~FSavingUser() { Leave(); }

			AVornicController* Controller = nullptr;
			AVornicDesktopCharacter* Body = nullptr;
		};

		// Facing +X: the way a director-camera run looks from the start view.
		const FVector CameraLocation = FVector(-600, 0, 220);
		const FRotator CameraRotation = FRotator(-15, 0, 0);

		std::unique_ptr<FTestWorld> Test;
		AVornicViewerGameMode* GameMode = nullptr;
		AVornicViewerGameState* GameState = nullptr;
		UVornicData* Data = nullptr;
		AVornicDocumentNode* Root = nullptr;
		AVornicMaterial* PlainMaterial = nullptr;
	};

	bool WriteText(const fs::path& File, const std::string& Text)
	{
		std::ofstream Out(File, std::ios::binary);
		Out << Text;
		return bool(Out);
	}
}

int main(int Argc, char** Argv)
{
	if (Argc < 3)
	{
		std::fprintf(stderr, "usage: %s <output.vrpackage> <model.gltf|.glb>...\n", Argv[0]);
		return 2;
	}
	const fs::path Output = fs::absolute(Argv[1]);
	const fs::path Work = Output.parent_path() / (Output.stem().string() + ".build");
	std::error_code Ignored;
	fs::remove_all(Work, Ignored);
	const fs::path Staging = Work / "package";
	fs::create_directories(Staging);
	// The engine's settings and saved folders of this run stay inside the work folder.
	for (const char* Sub : {"home", "saved", "tmp"})
	{
		fs::create_directories(Work / Sub);
	}
	setenv("HOME", (Work / "home").c_str(), 1);
	setenv("VORNIC_SAVED_DIR", (Work / "saved").c_str(), 1);
	setenv("TMPDIR", (Work / "tmp").c_str(), 1);

	int Status = 0;
	std::string Counts;
	{
		FSampleBuilder Builder;
		if (!Builder.IsReady())
		{
			std::fprintf(stderr, "the headless world has no viewer game state\n");
			return 1;
		}
		double X = -ModelSpacing * 0.5 * double(Argc - 3);
		for (int I = 2; I < Argc; ++I, X += ModelSpacing)
		{
			if (!Builder.AddModel(fs::path(Argv[I]), X))
			{
				Status = 1;
			}
		}
		Builder.AddFloorLightsAndCamera(ModelSpacing * double(Argc - 2) + 400.0);
		if (Status == 0 && !Builder.Save(Staging))
		{
			std::fprintf(stderr, "the scene could not be written\n");
			Status = 1;
		}
		Counts = Builder.CountLines();
	}
	if (Status != 0)
	{
		return Status;
	}
	// The package names its scene among its resources, with the document version the writer wrote, as
	// the viewer's own package save does: the showroom's -p reads it from there.
	const std::string Meta = std::string("{\"Package\":{\"GUID\":\"") + PackageGuid + "\",\"Title\":\"Sample scene\",\"ResourcesID\":[\"scene\"]},"
		+ "\"Resources\":[{\"GUID\":\"scene\",\"Link\":\"" + SceneName + ".vrsim\",\"Version\":\"160005\",\"Type\":\"vrsim\"}]}";
	if (!WriteText(Staging / (std::string(PackageGuid) + ".json"), Meta)
		|| !FVornicZipInside::CreateZipFromFolder(F(Staging.string()), F(Output.string()), TEXT("json")))
	{
		std::fprintf(stderr, "the package could not be written\n");
		return 1;
	}
	// What was built, for the check that the viewer opens the same scene.
	fs::path CountsFile = Output;
	CountsFile.replace_extension(".counts");
	if (!WriteText(CountsFile, Counts))
	{
		std::fprintf(stderr, "%s could not be written\n", CountsFile.string().c_str());
		return 1;
	}
	fs::remove_all(Work, Ignored);
	std::printf("%s\n", Output.string().c_str());
	return 0;
}
