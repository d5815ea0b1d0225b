#pragma once

// Who made the program: the about box's notice and the home page, written without a scheme.
namespace Maker {
inline constexpr const char* abouttext = "Valdrine 1.0 \u2014 dessin de formules chimiques. \u00a9 2026 "
                                         "Atelier Valdrine, tous droits r\u00e9serv\u00e9s";
inline constexpr const char* webaddress = "www.valdrine.example/logiciel/";
} // namespace Maker
