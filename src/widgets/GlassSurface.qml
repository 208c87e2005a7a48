import QtQuick

// Finds the page frame this item is drawn in, for the glass surfaces' backdrop blur.
QtObject {
    property Item owner: null
    // "backdrop": the frame's background only; "content": background and body.
    property string layer: "backdrop"
    property Item source: null

    function resolve() {
        for (let p = owner ? owner.parent : null; p; p = p.parent) {
            if (p.glassBackdrop !== undefined && p.glassContent !== undefined) {
                // A surface inside the frame's body may only blur the background (blurring the
                // body would capture the surface itself).
                let inBody = false;
                for (let q = owner.parent; q && q !== p; q = q.parent)
                    if (q === p.glassContent) {
                        inBody = true;
                        break;
                    }
                source = (layer === "content" && !inBody) ? p.glassContent : p.glassBackdrop;
                return;
            }
        }
        source = null;
    }
}
