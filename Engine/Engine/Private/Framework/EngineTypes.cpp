// Attachment rule presets and teleport flags.
#include "Engine/EngineTypes.h"

FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform(EAttachmentRule::KeepRelative, false);
FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform(EAttachmentRule::KeepWorld, false);
// The three rules are location, rotation and scale in that order: location and rotation take the
// target's, while an actor at world scale 2 stays at 2.
FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false);
FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale(EAttachmentRule::SnapToTarget, false);

FDetachmentTransformRules FDetachmentTransformRules::KeepRelativeTransform(EDetachmentRule::KeepRelative, true);
FDetachmentTransformRules FDetachmentTransformRules::KeepWorldTransform(EDetachmentRule::KeepWorld, true);

// Detachment has no snap rule, so only KeepRelative carries over and everything else becomes
// KeepWorld. SnapToTargetNotIncludingScale, for example, gives KeepWorld for location, rotation
// and scale.
FDetachmentTransformRules::FDetachmentTransformRules(const FAttachmentTransformRules& AttachmentRules, bool bInCallModify)
	: LocationRule(AttachmentRules.LocationRule == EAttachmentRule::KeepRelative ? EDetachmentRule::KeepRelative : EDetachmentRule::KeepWorld)
	, RotationRule(AttachmentRules.RotationRule == EAttachmentRule::KeepRelative ? EDetachmentRule::KeepRelative : EDetachmentRule::KeepWorld)
	, ScaleRule(AttachmentRules.ScaleRule == EAttachmentRule::KeepRelative ? EDetachmentRule::KeepRelative : EDetachmentRule::KeepWorld)
	, bCallModify(bInCallModify)
{
}

ETeleportType TeleportFlagToEnum(bool bTeleport)
{
	return bTeleport ? ETeleportType::TeleportPhysics : ETeleportType::None;
}

bool TeleportEnumToFlag(ETeleportType Teleport)
{
	// Any value other than TeleportPhysics becomes false, so converting to a flag and back with
	// TeleportFlagToEnum can only yield TeleportPhysics or None.
	return Teleport == ETeleportType::TeleportPhysics;
}
