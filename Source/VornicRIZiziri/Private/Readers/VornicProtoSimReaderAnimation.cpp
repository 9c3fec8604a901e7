// The animation section: the main animation, the scene states with their groups, the further sequences,
// and the key frames of each.
#include "Algo/BinarySearch.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "AnimationsAndSceneStates.pb.h"

using namespace VornicReaderConvert;

void FVornicLoadedAnimSeq::AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, const FMatrix& Transform, const FVector& Pivot)
{
	MaxKeyFrame = FMath::Max(MaxKeyFrame, Frame);
	MinKeyFrame = FMath::Min(MinKeyFrame, Frame);
	AnimatedNodes.Add(NodeGuid);
	TArray<FTransformKey>& Keys = TransformKeys.FindOrAdd(NodeGuid);
	// The keys stay sorted by frame: the first one not before the new frame is found by halving.
	const int32 Position = Algo::LowerBoundBy(Keys, Frame, &FTransformKey::Key);
	const FTransformKey Key(Frame, TPair<FMatrix, FVector>(Transform, Pivot));
	if (Position < Keys.Num() && Keys[Position].Key == Frame)
	{
		Keys[Position] = Key;
	}
	else
	{
		Keys.Insert(Key, Position);
	}
}

void FVornicProtoSimReader::ProcessAnimSection(const VornicProtoBuf::AnimationSection& Section)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	FVornicReaderPackage& Package = *Manager.Package;
	const int32 PackageID = Manager.GetPackageID();
	if (Section.has_thekeyframemanager())
	{
		SendProgressStep(FProtoSimReaderProgress::MainAnimation);
		const VornicProtoBuf::KeyFrameManager& Main = Section.thekeyframemanager();
		FVornicGUID Key = Manager.CreateGuid(Main.SubType_case() == VornicProtoBuf::KeyFrameManager::kSequenceGuid ? Text(Main.sequenceguid()) : FString());
		if (!Key.IsValid())
		{
			Key = FVornicGUID(PackageID, FVornicGUID::MainAnimationGUID);
		}
		TSharedPtr<FVornicLoadedAnimSeq> Record = Manager.CreateActorData<FVornicLoadedAnimSeq>(Key);
		Record->SequenceGuid = Record->GUID;
		ProcessKeyFrameManager(Record.Get(), Main);
		Manager.FinishLoad(Record);
		Package.MainAnimation = Record;
	}
	if (Section.has_thescenestatescontainer())
	{
		SendProgressStep(FProtoSimReaderProgress::LoadingStates);
		const VornicProtoBuf::SceneStatesContainer& States = Section.thescenestatescontainer();
		if (States.initialscenestate().SubType_case() == VornicProtoBuf::KeyFrameManager::kSceneState)
		{
			FVornicGUID Key = Manager.CreateGuid(Text(States.initialscenestate().scenestate().guid()));
			if (!Key.IsValid())
			{
				Key = FVornicGUID(PackageID, FVornicGUID::InitialSceneStateGUID);
			}
			// Only the main animation, the listed states and the sequences carry a sequence key.
			TSharedPtr<FVornicLoadedSceneState> Record = Manager.CreateActorData<FVornicLoadedSceneState>(Key);
			ProcessSceneState(Record.Get(), States.initialscenestate());
			Record->bIsInitial = true;
			Package.InitialSceneState = Record;
			Manager.FinishLoad(Record);
		}
		for (const VornicProtoBuf::KeyFrameManager& State : States.scenestates())
		{
			if (State.SubType_case() != VornicProtoBuf::KeyFrameManager::kSceneState)
			{
				continue;
			}
			TSharedPtr<FVornicLoadedSceneState> Record = Manager.CreateActorData<FVornicLoadedSceneState>(Manager.CreateGuid(Text(State.scenestate().guid())));
			Record->SequenceGuid = Record->GUID;
			Record->bNewStateFormat = Version >= 10327;
			ProcessSceneState(Record.Get(), State);
			Manager.FinishLoad(Record);
		}
		Package.SceneStateGroups.Reserve(Package.SceneStateGroups.Num() + States.groups_size());
		for (const VornicProtoBuf::SceneStateGroup& Group : States.groups())
		{
			Package.SceneStateGroups.Emplace(Manager.CreateGuid(Text(Group.guid())), Text(Group.name()));
		}
	}
	if (Section.has_sequencecontainer())
	{
		SendProgressStep(FProtoSimReaderProgress::LoadingSequences);
		for (const VornicProtoBuf::KeyFrameManager& Sequence : Section.sequencecontainer().sequences())
		{
			const FString Guid = Sequence.SubType_case() == VornicProtoBuf::KeyFrameManager::kSequenceGuid ? Text(Sequence.sequenceguid()) : FString();
			TSharedPtr<FVornicLoadedAnimSeq> Record = Manager.CreateActorData<FVornicLoadedAnimSeq>(Manager.CreateGuid(Guid));
			Record->SequenceGuid = Record->GUID;
			ProcessKeyFrameManager(Record.Get(), Sequence);
			Manager.FinishLoad(Record);
		}
	}
}

void FVornicProtoSimReader::ProcessKeyFrameManager(FVornicLoadedAnimSeq* Record, const VornicProtoBuf::KeyFrameManager& Manager)
{
	FVornicReaderPackageManager& Packages = *PackageManager;
	Record->FirstFrameNumber = Manager.firstframenumber();
	Record->LastFrameNumber = Manager.lastframenumber();
	Record->ActiveFrameNumber = Manager.activeframenumber();
	Record->Name = Text(Manager.name());
	Record->UniName = Record->Name;
	Packages.RemapUniName(Record->UniName);
	for (const auto& Timeline : Manager.idstimelines())
	{
		const FVornicGUID NodeGuid = Packages.CreateGuid(Text(Timeline.first));
		for (const auto& Entry : Timeline.second.map())
		{
			const int32 Frame = Entry.first;
			const VornicProtoBuf::KeyFrameData& Key = Entry.second;
			switch (Key.Subtype_case())
			{
			case VornicProtoBuf::KeyFrameData::kHideShow:
				Record->HideShowKeys.Add({NodeGuid, Frame, Key.hideshow().animatedhide()});
				break;
			case VornicProtoBuf::KeyFrameData::kMaterial:
			{
				TSharedPtr<FVornicLoadedBasicMaterial> Material = ProcessMaterial(Key.material().basicmaterialatcurrentframe());
				Packages.FinishLoad(Material);
				Record->MaterialKeys.Add({NodeGuid, Frame, Material});
				break;
			}
			case VornicProtoBuf::KeyFrameData::kLight:
			{
				TSharedPtr<FVornicLoadedBasicLight> Light = ProcessBasicLight(Key.light().basiclightatcurrentframe());
				Packages.FinishLoad(Light);
				Record->LightKeys.Add({NodeGuid, Frame, Light});
				break;
			}
			case VornicProtoBuf::KeyFrameData::kTransform:
				Record->AddKeyFrame(NodeGuid, Frame, Matrix(Key.transform().mmatrix()), Mirrored(Key.transform().centerofrotationhint()));
				break;
			case VornicProtoBuf::KeyFrameData::kMorph:
			{
				const auto& Weights = Key.morph().morphweights();
				if (Version >= 10315)
				{
					if (Weights.size() > 0)
					{
						Record->MorphKeys.Add({NodeGuid, Frame, Weights.Get(0)});
					}
					break;
				}
				// Older documents name the node: its morph table gives the target of each weight.
				const TSharedPtr<FVornicLoaded3DNodeData> Node = Packages.MapEntity<FVornicLoaded3DNodeData>(NodeGuid);
				if (!Node)
				{
					break;
				}
				const int32 Kind = Node->GetLoadedActorType();
				if (Kind != EVornicLoadedActorKind::Object3D && Kind != EVornicLoadedActorKind::Liquid3D)
				{
					break;
				}
				const TSharedPtr<FVornicLoadedMorphingTable> Table = Packages.MapEntity<FVornicLoadedMorphingTable>(Node->MorphingTableGuid);
				if (!Table)
				{
					break;
				}
				const FVornicLoadedMorphingTable& Morphs = *Table;
				for (int32 Index = 0; Index < Weights.size(); ++Index)
				{
					if (const FVornicGUID* Target = Morphs.TargetKeys.Find(uint32(Index)))
					{
						Record->MorphKeys.Add({*Target, Frame, Weights.Get(Index)});
					}
				}
				break;
			}
			default:
				break;
			}
		}
	}
}

void FVornicProtoSimReader::ProcessSceneState(FVornicLoadedSceneState* Record, const VornicProtoBuf::KeyFrameManager& Manager)
{
	FVornicReaderPackageManager& Packages = *PackageManager;
	const VornicProtoBuf::SceneState& State = Manager.scenestate();
	Record->bIsInitial = false;
	Record->bApplyHiddenAttributes = State.applyhiddenattributes();
	Record->bApplyLights = State.applylights();
	Record->bApplyMaterials = State.applymaterials();
	Record->bApplyRenderingInfo = State.applyrenderinginfo();
	Record->bApplyTransforms = State.applytransforms();
	Record->bApplyTransformAnimation = State.applytransformanimation();
	Record->bApplyCamera = State.applycamera();
	const VornicProtoBuf::Normal& Camera = State.camera().cameraposanddir();
	const float Scale = Packages.Package->WorldScaleFactor;
	Record->CameraLocation = Mirrored(Camera.center()) * double(Scale * 100.0f);
	Record->CameraDirection = Mirrored(Camera.direction());
	Record->GroupGuid = Packages.CreateGuid(Text(State.groupguid()));
	Record->RenderInfo = ProcessRenderInfo(State.renderinginfo());
	Packages.FinishLoad(Record->RenderInfo);
	for (const std::string& Guid : State.idsofnodesshownatcreationtime())
	{
		Record->ShownNodes.Add(Packages.CreateGuid(Text(Guid)));
	}
	for (const std::string& Guid : State.consideredroots())
	{
		Record->ConsideredRoots.Add(Packages.CreateGuid(Text(Guid)));
	}
	Record->Image = Packages.LoadOrGetTexture(FileDirectory, Text(State.image().file()), false, true, false);
	ProcessKeyFrameManager(Record, Manager);
}
