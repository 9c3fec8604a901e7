// The animation section: the main package's main animation, every package's scene states and every
// package's sequences, each as a key-frame manager with one timeline per animated entity.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "AnimationsAndSceneStates.pb.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "Section.pb.h"
#include "System/VornicViewerGameState.h"

using VornicWriterConvert::ToUtf8;
using VornicWriterConvert::WriteMirrored;

namespace
{
	using FTimeline = VornicProtoBuf::MapIntToKeyFrameData;

	// One timeline per key of a table; a later pair with the same frame replaces an earlier one.
	template <typename TValue, typename TFill>
	FTimeline MakeTimeline(const TArray<TValue>& Pairs, TFill&& Fill)
	{
		FTimeline Timeline;
		for (const TValue& Pair : Pairs)
		{
			VornicProtoBuf::KeyFrameData& Data = (*Timeline.mutable_map())[Pair.Key];
			Data.Clear();
			Fill(Pair, Data);
		}
		return Timeline;
	}
}

bool VornicProtobufWriter::processAnimationSection(VornicProtoBuf::Document& Doc)
{
	VornicProtoBuf::AnimationSection& Section = *Doc.add_sections()->mutable_animation();
	VornicProtoBuf::SceneStatesContainer& States = *Section.mutable_thescenestatescontainer();
	VornicProtoBuf::SequencesContainer& Sequences = *Section.mutable_sequencecontainer();

	const UVornicPackage* Main = SceneData ? SceneData->GetPackage(UVornicData::MainPackageID) : nullptr;
	const AVornicAnimationSequence* MainAnimation = Main ? Main->MainAnimation : nullptr;
	if (MainAnimation)
	{
		processKeyFrameManager(const_cast<AVornicAnimationSequence*>(MainAnimation), Section.mutable_thekeyframemanager());
	}

	// One initial state per document: the main package's first state, or else the first state of the
	// first package that has any; every other package's first state is written as an ordinary state.
	const UVornicPackage* InitialOwner = nullptr;
	for (const UVornicPackage* Package : ValidPackages)
	{
		if (Package && Package->SceneStates.Num() > 0 && (!InitialOwner || Package == Main))
		{
			InitialOwner = Package;
		}
	}
	for (const UVornicPackage* Package : ValidPackages)
	{
		if (!Package)
		{
			continue;
		}
		for (int32 Index = 0; Index < Package->SceneStates.Num(); ++Index)
		{
			AVornicSceneState* State = Package->SceneStates[Index];
			if (!IsValid(State))
			{
				continue;
			}
			const bool bInitial = Index == 0 && Package == InitialOwner;
			processSceneState(State, bInitial ? States.mutable_initialscenestate() : States.add_scenestates());
		}
		for (AVornicAnimationSequence* Sequence : Package->Sequences)
		{
			// The main animation is written once, as the section's own manager.
			if (!IsValid(Sequence) || Sequence == MainAnimation)
			{
				continue;
			}
			VornicProtoBuf::KeyFrameManager& Manager = *Sequences.add_sequences();
			processKeyFrameManager(Sequence, &Manager);
			Manager.set_sequenceguid(ToUtf8(RemapGuid(Sequence->SequenceGUID)));
		}
	}
	return true;
}

bool VornicProtobufWriter::processKeyFrameManager(AVornicAnimationSequence* Sequence, VornicProtoBuf::KeyFrameManager* Manager)
{
	auto& Timelines = *Manager->mutable_idstimelines();
	// A later table's timeline for the same entity replaces an earlier one.
	const auto Store = [&Timelines](const FVornicGUID& Key, const FTimeline& Timeline) { Timelines[ToUtf8(RemapGuid(Key))] = Timeline; };

	for (const auto& Entry : Sequence->TransformKeyFrames)
	{
		FTimeline Timeline;
		for (const FVornicTransformKeyFrame& Key : Entry.Value)
		{
			VornicProtoBuf::KeyFrameData& Data = (*Timeline.mutable_map())[Key.Frame];
			Data.Clear();
			VornicProtoBuf::KeyFrameDataTransform& Out = *Data.mutable_transform();
			VornicWriterConvert::WriteMatrix(Key.Matrix, *Out.mutable_mmatrix());
			WriteMirrored(Key.CenterHint, *Out.mutable_centerofrotationhint());
		}
		// A shared transform that the node writer replaced for a moved node: the animation drives the
		// shared record and every replacement.
		TArray<FVornicGUID> Copies;
		TransformCopies.MultiFind(Entry.Key, Copies, true);
		if (Copies.IsEmpty())
		{
			Store(Entry.Key, Timeline);
		}
		for (const FVornicGUID& Copy : Copies)
		{
			Store(Copy, Timeline);
		}
	}
	for (const auto& Entry : Sequence->MaterialKeyFrames)
	{
		Store(Entry.Key, MakeTimeline(Entry.Value, [this](const TPair<int32, UVornicBasicMaterial*>& Pair, VornicProtoBuf::KeyFrameData& Out) {
			VornicProtoBuf::KeyFrameDataMaterial& Material = *Out.mutable_material();
			// A key without a material keeps its frame with an empty record.
			if (Pair.Value)
			{
				Material.set_allocated_basicmaterialatcurrentframe(processMaterialData(Pair.Value));
			}
		}));
	}
	for (const auto& Entry : Sequence->LightKeyFrames)
	{
		Store(Entry.Key, MakeTimeline(Entry.Value, [this](const TPair<int32, ULightComponent*>& Pair, VornicProtoBuf::KeyFrameData& Out) {
			VornicProtoBuf::KeyFrameDataLight& Light = *Out.mutable_light();
			if (Pair.Value)
			{
				Light.set_allocated_basiclightatcurrentframe(ProcessBasicLight(Pair.Value));
			}
		}));
	}
	for (const auto& Entry : Sequence->VisibilityKeyFrames)
	{
		// The table holds whether the node is shown; the document holds whether it is hidden.
		Store(Entry.Key, MakeTimeline(Entry.Value, [](const TPair<int32, bool>& Pair, VornicProtoBuf::KeyFrameData& Out) {
			Out.mutable_hideshow()->set_animatedhide(!Pair.Value);
		}));
	}
	for (const auto& Entry : Sequence->MorphKeyFrames)
	{
		Store(Entry.Key, MakeTimeline(Entry.Value, [](const TPair<int32, double>& Pair, VornicProtoBuf::KeyFrameData& Out) {
			Out.mutable_morph()->add_morphweights(Pair.Value);
		}));
	}
	Manager->set_name("");
	return true;
}

bool VornicProtobufWriter::processSceneState(AVornicSceneState* State, VornicProtoBuf::KeyFrameManager* Manager)
{
	processKeyFrameManager(State, Manager);
	VornicProtoBuf::SceneState& Out = *Manager->mutable_scenestate();
	Out.set_guid(ToUtf8(RemapGuid(State->GetEntityGuid())));
	for (const FVornicGUID& Key : State->IdsOfNodesShownAtCreationTime)
	{
		Out.add_idsofnodesshownatcreationtime(ToUtf8(RemapGuid(Key)));
	}
	for (const FVornicGUID& Key : State->ConsideredRoots)
	{
		Out.add_consideredroots(ToUtf8(RemapGuid(Key)));
	}

	// Metres in the scene root's unscaled space, as the start pose is and as the reader takes it back.
	const UVornicViewerSceneManager* SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	const AActor* Root = SceneManager ? SceneManager->GetTheScene() : nullptr;
	const USceneComponent* RootComponent = Root ? Root->GetRootComponent() : nullptr;
	const FVector RootScale = RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
	const double Scale = FMath::Max3(RootScale.X, RootScale.Y, RootScale.Z);
	const double ToMetres = Scale > 0.0 ? 1.0 / Scale : 0.01;
	VornicProtoBuf::Normal& Camera = *Out.mutable_camera()->mutable_cameraposanddir();
	WriteMirrored(State->CameraLocation * ToMetres, *Camera.mutable_center());
	WriteMirrored(State->CameraDirection, *Camera.mutable_direction());

	Out.set_allocated_renderinginfo(processRenderingInfo(State->RenderInfo));
	Out.set_applyhiddenattributes(State->bApplyHiddenAttributes);
	Out.set_applylights(State->bApplyLights);
	Out.set_applymaterials(State->bApplyMaterials);
	Out.set_applyrenderinginfo(State->bApplyRenderingInfo);
	Out.set_applytransforms(State->bApplyTransforms);
	Out.set_applycamera(State->bApplyCamera);
	Out.set_applytransformanimation(State->bApplyTransformAnimation);
	return true;
}
