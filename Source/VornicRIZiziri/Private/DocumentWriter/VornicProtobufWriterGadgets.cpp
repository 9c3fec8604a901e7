// Writers of the node kinds without a mesh of their own: light sources, cameras, the gadgets that
// equip a user, web panels and variable writers.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Components/SceneComponent.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/Paths.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicClippingNode.h"
#include "SceneNodes/VornicEmitterNode.h"
#include "SceneNodes/VornicGaussianSplatNode.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicRopeNode.h"
#include "SceneNodes/VornicSceneStateListerNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "SceneNodes/VornicSocketNode.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "Section.pb.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"

using VornicWriterConvert::ToUtf8;

// Writes the light before the node refers to it: ProcessLight puts the light itself into the
// graph, and the node's record keeps just its guid. Without a light, or when ProcessLight fails,
// the method returns false before it touches Record, so no half-filled node light is left behind.
bool VornicProtobufWriter::ProcessNodeLightNode(AVornicLightSourceNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph)
{
	const TSharedPtr<FVornicLight> Light = Node->GetLightRecord();
	if (!Light)
	{
		return false;
	}
	const FVornicGUID Guid = Light->GetEntityGuid();
	if (!ProcessLight(Light.Get(), Guid, Graph))
	{
		return false;
	}
	// The reference goes through RemapGuid like the other guids written here, so that it still
	// matches if the target is saved under a remapped guid.
	Record->mutable_nodelight()->set_lightguid(ToUtf8(RemapGuid(Guid)));
	return true;
}

bool VornicProtobufWriter::ProcessNodeVRCamera(AVornicVRCamera* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	Record->mutable_nodevrcam()->set_fov(double(Node->GetCameraFOV()));
	return true;
}

bool VornicProtobufWriter::ProcessSurveillanceCamera(AVornicSurveillanceCameraNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeSurveillanceCamera& Out = *Record->mutable_nodesurveillancecamera();
	// The surveillance camera has no view of its own in the record: it names the VR camera by guid
	// and adds its own field of view.
	Out.set_vrcameraid(ToUtf8(RemapGuid(Node->CameraGUID)));
	Out.set_fov(double(Node->FOV));
	return true;
}

bool VornicProtobufWriter::ProcessVRHands(AVornicVRHandsNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeVRHands& Out = *Record->mutable_nodevrhands();
	Out.set_equipped(Node->IsEquipped());
	// A hand has two sides in the document, so every value other than Right is written as Left.
	Out.set_handside(Node->GetHandSideValue() == AVornicVRHandsNode::Right ? VornicProtoBuf::NodeVRHands::Right : VornicProtoBuf::NodeVRHands::Left);
	// The location is passed on unscaled, without the factor of 0.01 that ProcessAnnotation
	// applies to its points.
	VornicWriterConvert::WriteMirrored(Node->RelativeLocation, *Out.mutable_handtranslation());
	return true;
}

bool VornicProtobufWriter::ProcessVRMask(AVornicVRMaskNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	Record->mutable_nodevrmask()->set_equipped(Node->IsEquipped());
	return true;
}

bool VornicProtobufWriter::ProcessVRAdjacentObject(AVornicVRAdjacentObjectNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeVRAdjacentObjects& Out = *Record->mutable_nodevradjacentobjects();
	// The equipped state of the node is stored as the record's active flag; the toggle flag below
	// is a constant and does not come from the node.
	Out.set_isactive(Node->IsEquipped());
	Out.set_isabletotoggle(false);
	return true;
}

bool VornicProtobufWriter::ProcessWebBrowser(AVornicWebBrowserNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeWebBrowser& Out = *Record->mutable_nodewebbrowser();
	// Address and markup are both written, whichever of them the panel shows, so neither is lost
	// on saving.
	Out.set_url(ToUtf8(Node->URL));
	Out.set_html(ToUtf8(Node->HTML));
	const FVector2D Size = Node->GetBrowserSize();
	// The size passes through float before it is widened, so the document holds float precision:
	// 0.1 becomes about 0.10000000149.
	Out.set_width(double(float(Size.X)));
	Out.set_height(double(float(Size.Y)));
	Out.set_show_url(Node->bShowURL);
	return true;
}

bool VornicProtobufWriter::ProcessVariableWriter(AVornicVariableWriterNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	// The replicated struct supplies the variable, colour, group and digit count; the remaining
	// fields come from the node itself. A new property has to be read from whichever of the two
	// holds it.
	const FRepVariableWriterProperties& Properties = Node->RepVariableWriterProperties;
	VornicProtoBuf::NodeVariableWriter& Out = *Record->mutable_nodevariablewriter();
	Out.set_prefix(ToUtf8(Node->GetPrefix()));
	Out.set_variable(ToUtf8(RemapGuid(Properties.VariableGUID)));
	Out.set_red(double(Properties.Color.R));
	Out.set_green(double(Properties.Color.G));
	Out.set_blue(double(Properties.Color.B));
	Out.set_alpha(double(Properties.Color.A));
	Out.set_group(Properties.Group);
	Out.set_numberofdigits(Properties.NumberOfDigits);
	// The length is written even when its limit is switched off by the flag below, so the value
	// survives a save with the limit disabled.
	Out.set_stringlength(Node->StringLength);
	Out.set_isstringlengthenabled(Node->bIsStringLengthEnabled);
	Out.set_suffix(ToUtf8(Node->GetSuffix()));
	Out.set_justification(ToUtf8(Node->GetJustificationString()));
	Out.set_editable(Node->IsEditable());
	Out.set_verticaljustification(ToUtf8(Node->GetVerticalJustificationString()));
	Out.set_advancedwrapping(Node->GetAdvancedWrapping());
	return true;
}

bool VornicProtobufWriter::ProcessNodeClip(AVornicClippingNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeClippingPlane& Out = *Record->mutable_nodeclipplane();
	Out.set_hideplane(Node->GetHidePlane());
	// Each guid is appended in the order the node lists them, without filtering duplicates. An
	// empty list leaves the repeated field empty, and the method still succeeds.
	for (const FVornicGUID& Clipped : Node->GetClippableGUIDs())
	{
		Out.add_clippableobjectsguids(ToUtf8(RemapGuid(Clipped)));
	}
	return true;
}

bool VornicProtobufWriter::Process3DSound(AVornic3DSoundNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::Node3DSound& Out = *Record->mutable_node3dsound();
	// The record stores the name GetRenamedFile returns, not the path the node holds.
	Out.set_filename(ToUtf8(GetRenamedFile(Node->GetFileName())));
	// Its companion (the other of an ogg and mp4 pair) travels with the package too.
	const FString Extension = FPaths::GetExtension(Node->GetFileName());
	// GetExtension gives the extension without its dot, and case is ignored: "bell.OGG" has the
	// companion "bell.mp4", "bell.mp4" has "bell.ogg", and "bell.wav" has none, which leaves the
	// pointer null.
	const TCHAR* Companion = Extension.Equals(TEXT("ogg"), ESearchCase::IgnoreCase) ? TEXT("mp4")
		: Extension.Equals(TEXT("mp4"), ESearchCase::IgnoreCase)                     ? TEXT("ogg")
																					 : nullptr;
	if (Companion)
	{
		// Called just for its effect of taking the file along; the returned name is dropped,
		// because the record has room for one file name.
		GetRenamedFile(FPaths::ChangeExtension(Node->GetFileName(), Companion));
	}
	Out.set_loop(Node->GetLoop());
	Out.set_playonstart(Node->GetPlayOnStart());
	// Range and occlusion below are written for both kinds, so a flat sound keeps its values too.
	Out.set_type(Node->GetIsSpatialSound() ? VornicProtoBuf::Node3DSound::eSoundNodeType_3D : VornicProtoBuf::Node3DSound::eSoundNodeType_2D);
	Out.set_range(double(Node->GetRange()));
	Out.set_enableocclusion(Node->GetEnableOcclusion());
	return true;
}

bool VornicProtobufWriter::ProcessGaussianSplat(AVornicGaussianSplatNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	// A splat without a file still counts as written, but its record gets no splat part. The test
	// must stay ahead of mutable_nodegaussiansplat, since that call alone would create the part.
	if (Node->SplatFilePath.IsEmpty())
	{
		return true;
	}
	VornicProtoBuf::NodeGaussianSplat& Out = *Record->mutable_nodegaussiansplat();
	Out.set_filename(ToUtf8(GetRenamedFile(Node->SplatFilePath)));
	// The count is clamped in 64 bits before it is narrowed: -1 becomes 0 and 5,000,000,000
	// becomes 4,294,967,295. A plain cast would wrap the latter to 705,032,704.
	Out.set_splatcount(uint32(FMath::Clamp<int64>(Node->SplatCount, 0, int64(MAX_uint32))));
	Out.set_format(Node->bIs2DGS ? VornicProtoBuf::NodeGaussianSplat::eSplatFormat_2DGS : VornicProtoBuf::NodeGaussianSplat::eSplatFormat_3DGS);
	return true;
}

bool VornicProtobufWriter::ProcessSocketNode(AVornicSocketNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	// Sockets come only from documents: written back, so that a saved scene still snaps.
	VornicProtoBuf::NodeSnappingSocket& Out = *Record->mutable_nodesnappingsocket();
	Out.set_type(ToUtf8(Node->GetSocketType()));
	const FString& Polarity = Node->GetPolarity();
	// Just the exact strings "+" and "-" carry a polarity; an empty or any other text is written
	// as None.
	Out.set_polarity(Polarity == TEXT("+")   ? VornicProtoBuf::NodeSnappingSocket::Positive
			: Polarity == TEXT("-") ? VornicProtoBuf::NodeSnappingSocket::Negative
									: VornicProtoBuf::NodeSnappingSocket::None);
	Out.set_snapangle(Node->GetSnapAngle());
	return true;
}

bool VornicProtobufWriter::ProcessInteractivePanel(AVornicInteractivePanelNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeInteractivePanel& Out = *Record->mutable_nodeinteractivepanel();
	Out.set_html(ToUtf8(Node->Html));
	// Unlike the web browser's size, the panel size is handed over without a detour through float.
	Out.set_width(Node->PanelSize.X);
	Out.set_height(Node->PanelSize.Y);
	return true;
}

bool VornicProtobufWriter::ProcessSceneStateLister(AVornicSceneStateListerNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeSceneStateLister& Out = *Record->mutable_nodescenestatelister();
	Out.set_title(ToUtf8(Node->Title));
	// Values and their enabling flags are independent: the maximum length and the list background
	// colour are written even when their flags are off, so that switching them on again after
	// loading finds the old values.
	Out.set_maxstringlength(Node->MaxStringLength);
	Out.set_scenestatesperpage(Node->SceneStatesPerPage);
	Out.set_ismaxstringlengthenabled(Node->bIsMaxStringLengthEnabled);
	Out.set_islistbackgroundcolorenabled(Node->bIsListBackgroundColorEnabled);
	VornicWriterConvert::WriteColor(Node->TitleFontColor, *Out.mutable_titlefontcolor());
	VornicWriterConvert::WriteColor(Node->ListBackgroundColor, *Out.mutable_listbackgroundcolor());
	VornicWriterConvert::WriteColor(Node->SceneStateFontColor, *Out.mutable_scenestatefontcolor());
	return true;
}

bool VornicProtobufWriter::ProcessNodeJoint(AVornicSkeletalJointNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	// The matrix is a local copy, so the changes below do not reach the joint. Scale is included;
	// ToMatrixNoScale would drop it from the saved reference pose.
	FMatrix M = Node->GetReferenceTransform().ToMatrixWithScale();
	// Unreal multiplies row vectors, so translation sits in the fourth row and the fourth column
	// of an affine matrix is 0, 0, 0, 1. Setting that column explicitly keeps the written matrix
	// affine; the translation in M[3][0] to M[3][2] is untouched.
	M.M[0][3] = 0.0;
	M.M[1][3] = 0.0;
	M.M[2][3] = 0.0;
	M.M[3][3] = 1.0;
	VornicWriterConvert::WriteMatrix(M, *Record->mutable_nodeskeletaljoint()->mutable_initialposition());
	return true;
}

bool VornicProtobufWriter::ProcessNodeEmitter(AVornicEmitterNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeEmitter& Out = *Record->mutable_nodeemitter();
	Out.set_preset(ToUtf8(Node->GetParticleSystemPreset()));
	// Parameters the emitter never held are written as zero (or opaque black).
	const auto Colour = [Node](const TCHAR* Name, VornicProtoBuf::Color* Into) {
		FLinearColor Value(0, 0, 0, 1);
		Node->GetParticleParameter(FName(Name), Value);
		VornicWriterConvert::WriteColor(Value, *Into);
	};
	const auto Number = [Node](const TCHAR* Name) {
		float Value = 0.0f;
		Node->GetParticleParameter(FName(Name), Value);
		return double(Value);
	};
	const auto Flag = [Node](const TCHAR* Name) {
		bool Value = false;
		Node->GetParticleParameter(FName(Name), Value);
		return Value;
	};
	// The preset above is written for every emitter; the switch adds the one record that fits the
	// particle type. Parameter names repeat between types, such as "Strength", but end up in
	// different records.
	switch (Node->GetParticleSystemType())
	{
	case AVornicEmitterNode::Fire:
	{
		VornicProtoBuf::EmitterFire& Fire = *Out.mutable_fire();
		Colour(TEXT("FireColor"), Fire.mutable_firecolor());
		Colour(TEXT("SmokeColor"), Fire.mutable_smokecolor());
		// Smoke is asked of the node, while collision is read as a particle parameter. The smoke
		// colour is written even when smoke is off.
		Fire.set_withsmoke(Node->GetSmokeEnabled());
		Fire.set_withcollision(Flag(TEXT("bCollisionEnabled")));
		break;
	}
	case AVornicEmitterNode::Smoke:
	{
		VornicProtoBuf::EmitterSmoke& Smoke = *Out.mutable_smoke();
		Colour(TEXT("SmokeColor"), Smoke.mutable_smokecolor());
		Smoke.set_withcollision(Flag(TEXT("bCollisionEnabled")));
		break;
	}
	case AVornicEmitterNode::Shower:
	{
		VornicProtoBuf::EmitterShower& Shower = *Out.mutable_shower();
		Colour(TEXT("ShowerColor"), Shower.mutable_showercolor());
		Shower.set_strength(Number(TEXT("Strength")));
		Shower.set_angle(Number(TEXT("Angle")));
		break;
	}
	case AVornicEmitterNode::Spark:
	{
		VornicProtoBuf::EmitterSpark& Spark = *Out.mutable_spark();
		Spark.set_strength(Number(TEXT("Strength")));
		Spark.set_density(Number(TEXT("Density")));
		break;
	}
	case AVornicEmitterNode::Steam:
	{
		VornicProtoBuf::EmitterSteam& Steam = *Out.mutable_steam();
		Colour(TEXT("SteamColor"), Steam.mutable_steamcolor());
		// Only the steam strength is kept in hundredths.
		float Strength = 0.0f;
		// Read by hand instead of through Number, so that the factor is applied in float before
		// widening: 0.25 is written as 25, while a shower or spark of 0.25 stays 0.25. Code that
		// reads the document has to divide for steam alone.
		Node->GetParticleParameter(FName(TEXT("Strength")), Strength);
		Steam.set_strength(double(Strength * 100.0f));
		break;
	}
	// A type without a record of its own is saved with its preset alone, and the node still counts
	// as written.
	default:
		break;
	}
	return true;
}

bool VornicProtobufWriter::ProcessRope(AVornicRopeNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeRope& Out = *Record->mutable_noderope();
	// The rope stores which nodes it joins, not where they are, so its ends follow those nodes
	// after loading. Start and end keep their order.
	Out.set_startnodeguid(ToUtf8(RemapGuid(Node->GetStartNodeGUID())));
	Out.set_endnodeguid(ToUtf8(RemapGuid(Node->GetEndNodeGUID())));
	Out.set_width(double(Node->GetWidth()));
	Out.set_stretchfactor(double(Node->GetStretchFactor()));
	Out.set_ishose(Node->IsHose());
	VornicWriterConvert::WriteColor(Node->GetColor(), *Out.mutable_color());
	return true;
}

bool VornicProtobufWriter::ProcessAnnotation(AVornicVRAnnotationConnector* Connector, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	// All checks come before the allocation below, so a refused connector neither leaks a message
	// nor changes Record. Both indicators are needed because each supplies one end of the measure.
	if (!IsValid(Connector) || Connector->IsActorBeingDestroyed() || !IsValid(Connector->FirstIndicator) || !IsValid(Connector->SecondIndicator)
		|| !Record)
	{
		return false;
	}
	// Held by a raw pointer until set_allocated_nodeannotation hands it to Record. A return added
	// between the two would leak it.
	auto* Annotation = new VornicProtoBuf::NodeAnnotation();
	Annotation->set_type(VornicProtoBuf::NodeAnnotation::LinearDimension);
	// The ends are held in the world; a document places a measure's ends in its scene root's space
	// (the reader puts them under a node at the root), so they are written in that space: a measure
	// in a scaled or moved scene then reads back where it was instead of moving on every save.
	const UVornicViewerSceneManager* SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	// If the game state, scene manager, scene root or its component is missing, RootSpace falls
	// back to identity and the ends are written at their world positions.
	const AActor* SceneRoot = SceneManager ? SceneManager->GetTheScene() : nullptr;
	const USceneComponent* RootComponent = SceneRoot ? SceneRoot->GetRootComponent() : nullptr;
	const FTransform RootSpace = RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
	// A linear dimension holds its two ends at the second and fourth of its four points.
	for (const AVornicVRAnnotationIndicator* End : {Connector->FirstIndicator, Connector->SecondIndicator})
	{
		// Each pass adds an empty point and then the real one, which gives: empty, first end,
		// empty, second end. Dropping the empty points would move the ends to other indices than
		// the second and fourth.
		Annotation->add_defintionpoints();
		// The inverse transform removes the root's move, rotation and scale, then 0.01 turns
		// Unreal's centimetres into metres. With an unrotated root at X 100 and scale 2, an end at
		// X 300 becomes 100 in root space and 1 after scaling, before mirroring.
		VornicWriterConvert::WriteMirrored(RootSpace.InverseTransformPosition(End->Location) * 0.01, *Annotation->add_defintionpoints());
	}
	Record->set_allocated_nodeannotation(Annotation);
	return true;
}
