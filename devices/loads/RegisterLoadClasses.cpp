/*
 * Enters the load-handling classes, from boxes and pallets to sources, sinks and stations, into
 * the registry the caller passes in. The function keeps no state of its own and does nothing but
 * add entries, one for each concrete type named as a template argument.
 */
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "devices/loads/FromFilePartSource.h"
#include "devices/loads/GLTray.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/NykaTrack.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/OriconSourceBlender.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "devices/loads/PickingCart.h"
#include "devices/loads/SpecialPartSource.h"
#include "devices/loads/StockProductSource.h"
// Palletizing and depalletizing stations and the part store
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/PalletizingStation2.h"
#include "devices/loads/PartStore.h"

#include "platform/Safeguards.h"

// A new load class needs both its header included above and an Add line here, since each entry is
// picked by type at compile time.
void RegisterLoadClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLBox>();
    reg.Add<CGLBoxOfCarton>();
    reg.Add<CGLPallet>();
    reg.Add<CGLPalletOfBara>();
    reg.Add<CGLOricon>();
    // A derived class gets its own entry: the cart derives from CGLOricon, yet that class's line
    // does not cover it.
    reg.Add<CGLPickingCart>();
    reg.Add<CGLPartSource>();
    reg.Add<CGLPalletSource>();
    reg.Add<CGLPalletOfBaraSource>();
    reg.Add<CGLOriconSource>();
    reg.Add<CGLOriconSourceBlender>();
    reg.Add<CGLPartSink>();
    reg.Add<CGLPalletIDManager>();
    reg.Add<CGLTray>();
    reg.Add<CGLFromFilePartSource>();
    // Sources filled from outside, the receiving truck and the loading device
    reg.Add<CGLSpecialPartSource>();
    reg.Add<CGLCommSPPartSource>();
    reg.Add<CGLNykaTrack>();
    reg.Add<CGLNizumiDevice>();
    reg.Add<CGLStockProductSource>();
    // Palletizing and depalletizing stations and the part store
    reg.Add<CGLPalletizingStation>();
    // The numbered stations are types of their own beside the unnumbered ones, so both are listed.
    reg.Add<CGLPalletizingStation2>();
    reg.Add<CGLPartStore>();
    reg.Add<CGLDePalletizingStation>();
    reg.Add<CGLDePalletizingStation2>();
}
