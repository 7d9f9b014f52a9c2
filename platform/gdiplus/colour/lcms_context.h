// The one Little CMS context the layer works in: its error handler drops every message, so a
// damaged profile is reported through return values only and nothing is ever printed.
#pragma once

#include <lcms2.h>

namespace gdiplus::colour {

// Created on first use and kept for the life of the process: profiles and transforms made in
// it may outlive any object of ours.
cmsContext LcmsContext();

// Owners of Little CMS handles.
struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

}  // namespace gdiplus::colour
