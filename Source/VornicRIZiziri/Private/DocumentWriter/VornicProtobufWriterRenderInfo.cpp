// The render information of the scene (and of scene states): the VR part and the sky and background
// part, with the conversions the reader undoes and the image files registered for copying.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Data/VornicData.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Section.pb.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicViewerGameState.h"

#include <cmath>

using VornicWriterConvert::ToUtf8;
using VornicWriterConvert::WriteColor;

void VornicProtobufWriter::processRenderingInfoSection(VornicProtoBuf::Document& Doc)
{
	VornicProtoBuf::Section& Section = *Doc.add_sections();
	Section.set_name("RenderInfo");
	Section.set_allocated_scenerenderinfo(processRenderingInfo(GameState ? GameState->SceneRenderInfo : FVornicRenderInfo()));
}

VornicProtoBuf::RenderInfo* VornicProtobufWriter::processRenderingInfo(FVornicRenderInfo Info)
{
	auto* Out = new VornicProtoBuf::RenderInfo();
	VornicProtoBuf::VRRenderInfo& VR = *Out->mutable_vrinfo();
	VR.set_enablefog(Info.bFogEnabled);
	VR.set_fogdensity(Info.FogDensity);
	VR.set_fogstartdistance(Info.FogStartDistance / 100.0);
	WriteColor(Info.FogColor, *VR.mutable_fogcolor());
	VR.set_lightmapstrength(double(Info.LightMapStrength));
	// The cube's faces are named only when all six are known. The record holds them as the document
	// reader lists them, -Y before +Y (+X, -X, -Y, +Y, +Z, -Z), and only that reader fills it: each face
	// goes back under the name it was read from, or every scene read and saved again would have its
	// environment's top and bottom swapped.
	if (Info.HDRTextureCube && Info.HDRTextureFiles.Num() >= 6)
	{
		VornicProtoBuf::TextureCube& Cube = *VR.mutable_environmentcubemap();
		Cube.set_posx(ToUtf8(GetRenamedFile(Info.HDRTextureFiles[0])));
		Cube.set_negx(ToUtf8(GetRenamedFile(Info.HDRTextureFiles[1])));
		Cube.set_negy(ToUtf8(GetRenamedFile(Info.HDRTextureFiles[2])));
		Cube.set_posy(ToUtf8(GetRenamedFile(Info.HDRTextureFiles[3])));
		Cube.set_posz(ToUtf8(GetRenamedFile(Info.HDRTextureFiles[4])));
		Cube.set_negz(ToUtf8(GetRenamedFile(Info.HDRTextureFiles[5])));
	}
	VR.set_nightmode(Info.IsNightModeEnabled());
	VR.set_exposureoffset(Info.ExposureOffset * 0.25f + 0.5f);
	VR.set_messageboxesscale(double(Info.MessageBoxesScale));
	VR.set_highlightenabled(Info.bEnableHighlight);
	VR.set_brightnessfactoronstandalonedevices(double(Info.StandaloneBrightnessFactor));
	VR.set_voicecommunication(Info.VoiceCommunication);
	VR.set_collaborationinteractionenabled(Info.bEnableInteractionInitially);
	VR.set_contrast(Info.Contrast);
	VR.set_saturation(Info.Saturation);
	VR.set_temperature(Info.Temperature);
	VR.set_tint(Info.Tint);
	VR.set_grabbablesequencetrackemphasis(double(Info.GrabbableSequenceHelperThickness));
	VR.set_highlightbehindobjects(Info.bHighlightBehindObjects);

	VornicProtoBuf::DravikRenderInfo& Sky = *Out->mutable_dravikinfo();
	Sky.set_solarhorizontalangle(double(Info.SolarHorizontalAngle));
	Sky.set_solarelevation(double(Info.SolarElevation));
	// The reader squares the sky strength.
	Sky.set_skystrength(std::sqrt(double(Info.SkyStrength)));
	Sky.set_sunstrength(double(Info.SunStrength));
	WriteColor(Info.SunAlbedo, *Sky.mutable_sunalbedo());
	Sky.set_backgroundtype(uint32(Info.BackgroundType));
	Sky.set_backplatetype(uint32(Info.BackplateType));
	Sky.set_brightness(double(Info.EnvironmentBrightness));
	Sky.set_environmentangle(float(double(Info.EnvironmentAngle) * 180.0 / double(float(PI))));
	WriteColor(Info.EnvironmentColor, *Sky.mutable_environmentcolor());
	const FString Background = SceneData && Info.BackgroundTexture ? SceneData->GetTextureFileName(Info.BackgroundTexture) : FString();
	if (!Background.IsEmpty())
	{
		Sky.mutable_backgroundtexture()->set_file(ToUtf8(GetRenamedFile(Background)));
	}
	WriteColor(Info.BackgroundColor, *Sky.mutable_backgroundcolor());
	const FString Spherical = SceneData && Info.SphericalTexture ? SceneData->GetTextureFileName(Info.SphericalTexture) : FString();
	if (!Spherical.IsEmpty())
	{
		Sky.mutable_sphericaltexture()->set_file(ToUtf8(GetRenamedFile(Spherical)));
	}
	WriteColor(Info.SphericalColor, *Sky.mutable_sphericalcolor());
	Sky.set_sphericalbrightness(double(Info.SphericalBrightness));
	if (!Info.SphericalTextureFile.IsEmpty())
	{
		Sky.set_hdrtexture(ToUtf8(GetRenamedFile(Info.SphericalTextureFile)));
	}
	return Out;
}
