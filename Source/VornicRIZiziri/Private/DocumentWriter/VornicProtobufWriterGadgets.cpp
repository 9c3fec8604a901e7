// Writers of the node kinds without a mesh of their own: light sources, cameras, the gadgets that
// equip a user, web panels and variable writers.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "DocumentWriter/VornicWriterConvert.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "Section.pb.h"

using VornicWriterConvert::ToUtf8;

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
	Out.set_vrcameraid(ToUtf8(RemapGuid(Node->CameraGUID)));
	Out.set_fov(double(Node->FOV));
	return true;
}

bool VornicProtobufWriter::ProcessVRHands(AVornicVRHandsNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeVRHands& Out = *Record->mutable_nodevrhands();
	Out.set_equipped(Node->IsEquipped());
	Out.set_handside(Node->GetHandSideValue() == AVornicVRHandsNode::Right ? VornicProtoBuf::NodeVRHands::Right : VornicProtoBuf::NodeVRHands::Left);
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
	Out.set_isactive(Node->IsEquipped());
	Out.set_isabletotoggle(false);
	return true;
}

bool VornicProtobufWriter::ProcessWebBrowser(AVornicWebBrowserNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeWebBrowser& Out = *Record->mutable_nodewebbrowser();
	Out.set_url(ToUtf8(Node->URL));
	Out.set_html(ToUtf8(Node->HTML));
	const FVector2D Size = Node->GetBrowserSize();
	Out.set_width(double(float(Size.X)));
	Out.set_height(double(float(Size.Y)));
	Out.set_show_url(Node->bShowURL);
	return true;
}

bool VornicProtobufWriter::ProcessVariableWriter(AVornicVariableWriterNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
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
	Out.set_stringlength(Node->StringLength);
	Out.set_isstringlengthenabled(Node->bIsStringLengthEnabled);
	Out.set_suffix(ToUtf8(Node->GetSuffix()));
	Out.set_justification(ToUtf8(Node->GetJustificationString()));
	Out.set_editable(Node->IsEditable());
	Out.set_verticaljustification(ToUtf8(Node->GetVerticalJustificationString()));
	Out.set_advancedwrapping(Node->GetAdvancedWrapping());
	return true;
}
